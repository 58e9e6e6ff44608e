// A download's buffer cut into lines and written as the names file: the file holds exactly the
// buffer up to its last carriage return, each CR followed by an LF, and is written whole.
#include "core/filewriter.h"
#include "core/namesfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView buffer(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QByteArray> contents = namesFileContents(buffer);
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

    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz-names-%1.txt").arg(::getpid()));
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
