/*
 * Cuts received bytes into the lines of a names file, and bounds a buffer's growth.
 */
#include "core/namesfile.h"

std::optional<QByteArray> namesFileContents(QByteArrayView buffer)
{
    const qsizetype last = buffer.lastIndexOf('\r');
    if (last < 0) {
        return std::nullopt;
    }
    const QByteArrayView kept = buffer.first(last + 1);
    QByteArray contents;
    contents.reserve(kept.size() + kept.count('\r'));
    for (const char ch : kept) {
        contents += ch;
        if (ch == '\r') {
            contents += '\n';
        }
    }
    return contents;
}

bool appendBounded(QByteArray &buffer, QByteArrayView data, qsizetype limit)
{
    buffer.append(data);
    if (buffer.size() <= limit) {
        return false;
    }
    // Keeping half the limit spares a removal at every append: with limit 100, 101 bytes shrink to
    // 50.
    buffer.remove(0, buffer.size() - limit / 2);
    return true;
}
