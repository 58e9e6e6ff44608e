// A download's buffer cut into lines and written as the names file: the file holds exactly the
// buffer up to its last carriage return, each CR followed by an LF, and is written whole.
#include "core/filewriter.h"
#include "core/receivebuffer.h"
#include "namesoracle.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using testsupport::heldBytes;
using testsupport::namesFileOf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView buffer(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QByteArray> contents = namesFileOf(buffer);
    const qsizetype last = buffer.lastIndexOf('\r');
    if (!contents) {
        if (last >= 0) {
            std::abort();
        }
        return 0;
    }
    // Undo the added line feeds: what is left is the buffer up to its last carriage return.
    QByteArray undone;
    for (qsizetype i = 0; i < contents->size(); ++i) {
        undone += contents->at(i);
        if (contents->at(i) == '\r') {
            if (i + 1 >= contents->size() || contents->at(i + 1) != '\n') {
                std::abort();
            }
            ++i;
        }
    }
    if (undone != buffer.first(last + 1)) {
        std::abort();
    }

    // The same bytes in arrivals of any size through a receive buffer: without a drop it gives the
    // same file; with one it keeps only the newest bytes and the file holds whole lines of them.
    const qsizetype block = 1 + (size > 0 ? data[0] % 16 : 0);
    const qsizetype limit = 1 + (size > 1 ? data[1] % 64 : 0);
    ReceiveBuffer received(limit, block);
    for (qsizetype at = 0; at < buffer.size(); at += block + 1) {
        received.append(buffer.sliced(at, qMin(block + 1, buffer.size() - at)).toByteArray());
    }
    const QByteArray held = heldBytes(received);
    if (!buffer.endsWith(held) || received.size() != held.size()) {
        std::abort();
    }
    const std::optional<QByteArray> heldFile = namesFileOf(received);
    // Held bytes that begin a line (nothing dropped, or the drop ended at a carriage return) give
    // the same file as those bytes alone.
    const qsizetype droppedBytes = buffer.size() - held.size();
    const bool startsLine = droppedBytes == 0 || buffer.at(droppedBytes - 1) == '\r';
    if (startsLine && heldFile != namesFileOf(held)) {
        std::abort();
    }
    if (received.dropped() && heldFile &&
        (!namesFileOf(held) || !namesFileOf(held)->endsWith(*heldFile))) {
        std::abort();
    }

    // In a folder of its own: every write first looks through its folder for leftovers, and the
    // system's temporary folder may hold thousands of entries.
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("Source.txt"));
    QString why;
    if (!writeFileAtomically(path, *contents, &why)) {
        std::abort();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != *contents) {
        std::abort();
    }
    return 0;
}
