// List file lines for entries holding any texts and values: the Booleans and the number come out
// in their fixed forms, the texts between quotes as they are.
#include "core/listfiles.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Four bytes drive the numbers and flags; whatever follows supplies the texts.
    if (size < 4) {
        return 0;
    }
    const QByteArray rest(reinterpret_cast<const char *>(data + 4),
                          static_cast<qsizetype>(size - 4));
    // NUL separates the texts. With fewer than four pieces, value() below returns an empty text
    // instead of reading past the list.
    const QList<QByteArray> texts = rest.split('\0');
    PortTables portTables;
    resetRouterTables(portTables, 1);
    // The remainder runs from 0 to kLastEntry - 1, so the entry stays within 1 to kLastEntry.
    const int entry = 1 + (data[0] | (data[1] << 8)) % kLastEntry;
    InputEntry &input = *portTables.inputEntry(1, entry);
    input.assigned = data[2] & 1;
    // The cast lets negative numbers through: bytes 0xFF and 0xFE make 65534, which becomes -2.
    // The same two bytes also feed the flags, so the values are not independent.
    input.physical = static_cast<qint16>(data[2] << 8 | data[3]);
    input.iconFile = texts.value(0);
    input.name = texts.value(1);
    input.shortName = texts.value(2);
    for (int level = 0; level < kLevelCount; ++level) {
        input.levels[static_cast<size_t>(level)] = (data[3] >> level) & 1;
    }
    OutputEntry &output = *portTables.outputEntry(1, entry);
    output.assigned = data[2] & 2;
    output.name = texts.value(3);

    const QByteArray line = inputListLine(input);
    // Stops at the quote that opens the short name; the rest of the line is not compared.
    const QByteArray expectedStart = QByteArray(input.assigned ? "#TRUE#" : "#FALSE#") + ",\"" +
                                     input.iconFile + "\",\"" + input.name + "\"," +
                                     QByteArray::number(input.physical) + ",\"";
    if (!line.startsWith(expectedStart)) {
        std::abort();
    }
    const std::optional<QByteArray> file = outputListFile(portTables, 1);
    // At least one line end per entry, not an exact count, because the texts may contain CR LF
    // themselves.
    if (!file || !file->endsWith("\r\n") || file->count("\r\n") < kLastEntry) {
        std::abort();
    }
    // Any router number: the builders refuse those outside the tables instead of reading them.
    const int router = static_cast<signed char>(data[1]);
    const bool known = router >= kFirstRouter && router <= kLastRouter;
    if (inputListFile(portTables, router).has_value() != known ||
        outputListFile(portTables, router).has_value() != known) {
        std::abort();
    }

    // The process id keeps fuzzers running side by side out of each other's files.
    static const QString folder =
        QDir::temp().filePath(QStringLiteral("fuzz-lists-%1").arg(::getpid()));
    QDir().mkpath(folder);
    // A returned value is a failure; success gives an empty optional.
    if (writeListFiles(portTables, folder)) {
        std::abort();
    }
    QFile written(outputListPath(folder, 1));
    // The file is expected just when the output is assigned, since router 1's output table is
    // otherwise left unwritten.
    if (output.assigned && (!written.open(QIODevice::ReadOnly) || written.readAll() != *file)) {
        std::abort();
    }
    // Removed so that the next input cannot pass by reading a file left from this one.
    QFile::remove(inputListPath(folder, 1));
    QFile::remove(outputListPath(folder, 1));
    return 0;
}
