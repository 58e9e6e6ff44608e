/*
 * Probes for spare descriptors by opening some, and builds a pseudo-terminal line whose two
 * directions share one master descriptor. Input comes through a notifier in the event loop; output
 * goes straight to the descriptor, with no queue between.
 */
#include "system.h"

#include "links/serialline.h"

#include <QSocketNotifier>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool descriptorFree()
{
    constexpr int kReserve = 4;
    std::array<int, kReserve> probes{};
    probes.fill(-1);
    bool free = true;
    // The probes are held open together: closing each at once could let one free descriptor
    // satisfy all four. With two left, the last two opens give -1 and the answer is false.
    for (int &probe : probes) {
        probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        free = free && probe >= 0;
    }
    for (const int probe : probes) {
        if (probe >= 0) {
            ::close(probe);
        }
    }
    return free;
}

std::optional<PseudoTerminal>
openPseudoTerminal(QObject *owner, std::function<void(const QByteArray &)> received, QString *why)
{
    const std::optional<PseudoTerminalPair> pair = openRawPseudoTerminal(why);
    if (!pair) {
        *why = QStringLiteral("Cannot create a pseudo-terminal: %1.").arg(*why);
        return std::nullopt;
    }
    const int master = pair->master;
    // The slave stays open here too, so the line survives the panel closing and reopening it.
    auto *notifier = new QSocketNotifier(master, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [master, received = std::move(received)] {
                         char buffer[4096];
                         ssize_t got;
                         // Reads until nothing more comes or a read fails, so one activation may
                         // call received several times, with a command split across pieces of up
                         // to 4096 bytes.
                         while ((got = ::read(master, buffer, sizeof buffer)) > 0) {
                             received(QByteArray(buffer, got));
                         }
                     });
    return PseudoTerminal{pair->device, [master](const QByteArray &bytes) {
                              // A partial write counts as a loss too: the remainder is not
                              // retried.
                              if (::write(master, bytes.constData(),
                                          static_cast<size_t>(bytes.size())) != bytes.size()) {
                                  std::fprintf(stderr,
                                               "rtrsim: the serial line is full; bytes dropped\n");
                              }
                          }};
}
