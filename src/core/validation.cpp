/*
 * Finds two assigned entries on one router that claim the same physical port, and words the
 * finding for the user. The router's entries are first turned into plain integer keys, one array
 * for inputs and one for outputs, and the pair search then compares only those keys. It stops at
 * the first match, whose router and entry numbers become the last two lines of the message.
 */
#include "core/validation.h"

#include <array>

namespace {

// Must stay outside the real keys: a destination key runs from 0 to 65535, and a source key is not
// negative while its 16 port bits and kLevelCount level bits fit below the sign bit.
constexpr qint32 kUnassigned = -1;

// An assigned entry's physical port (and, for inputs, level profile) packed into one number, so
// that the pair tests run over two small arrays; unassigned entries never match.
qint32 sourceKey(const InputEntry &entry)
{
    if (!entry.assigned) {
        return kUnassigned;
    }
    qint32 levels = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        levels |= entry.levels[static_cast<size_t>(level)] ? (1 << level) : 0;
    }
    // The quint16 step keeps a negative port from spreading its sign bits: -1 becomes 65535.
    // Levels 0 and 2 alone give the low bits 5.
    return (static_cast<qint32>(static_cast<quint16>(entry.physical)) << kLevelCount) | levels;
}

qint32 destinationKey(const OutputEntry &entry)
{
    return entry.assigned ? static_cast<qint32>(static_cast<quint16>(entry.physical)) : kUnassigned;
}

} // namespace

std::optional<Duplicate> findFirstDuplicate(const PortTables &portTables,
                                            const std::function<void(int)> &progress)
{
    std::array<qint32, kLastEntry + 1> sources{};
    std::array<qint32, kLastEntry + 1> destinations{};
    int count = 0;
    for (int r = kFirstCheckedRouter; r <= kLastCheckedRouter; ++r) {
        for (int n = kFirstEntry; n <= kLastEntry; ++n) {
            sources[n] = sourceKey(*portTables.inputEntry(r, n));
            destinations[n] = destinationKey(*portTables.outputEntry(r, n));
        }
        for (int e = kFirstEntry; e <= kLastEntry; ++e) {
            // Counted before the skip below, so unassigned entries advance the progress too.
            ++count;
            if (progress) {
                progress(count);
            }
            const qint32 source = sources[e];
            const qint32 destination = destinations[e];
            // Both tests need entry e assigned: when it is on neither side no pair holds.
            if (source == kUnassigned && destination == kUnassigned) {
                continue;
            }
            for (int i = kFirstEntry; i <= kLastEntry; ++i) {
                if (i == e) {
                    continue;
                }
                // The smallest i decides before the side does: if entry 3 shares its destination
                // with 4 and its source with 7, the pair reported is the destination pair 3/4.
                if (source != kUnassigned && sources[i] == source) {
                    return Duplicate{Duplicate::Side::Source, r, e, i};
                }
                if (destination != kUnassigned && destinations[i] == destination) {
                    return Duplicate{Duplicate::Side::Destination, r, e, i};
                }
            }
        }
    }
    return std::nullopt;
}

QString duplicateMessage(const Duplicate &duplicate)
{
    static const QString kSource = QStringLiteral(
        "The same physical source with the same level profile cannot be assigned more than once "
        "on the same router.  Details Below:");
    static const QString kDestination =
        QStringLiteral("The same physical destination cannot be assigned more than once on the "
                       "same router.  Details Below:");
    const QString &text = duplicate.side == Duplicate::Side::Source ? kSource : kDestination;
    return text + QLatin1Char('\n') + QStringLiteral("Router # %1").arg(duplicate.router) +
           QLatin1Char('\n') +
           QStringLiteral("Record #'s %1/ %2").arg(duplicate.entry).arg(duplicate.partner);
}
