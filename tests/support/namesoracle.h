#pragma once

#include "core/receivebuffer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Oracles for the receive buffer and the names file, for tests and fuzz targets.
namespace testsupport {

// Every byte a receive buffer holds, in one array.
inline QByteArray heldBytes(const ReceiveBuffer &buffer)
{
    QByteArray all;
    for (const QByteArray &block : buffer.blocks()) {
        all += block;
    }
    return all;
}

// The names file of bytes as the rule says it: cut at every carriage return, each piece followed
// by CR LF, the text after the last carriage return left out; none without a carriage return.
inline std::optional<QByteArray> namesFileOf(QByteArrayView bytes)
{
    const qsizetype last = bytes.lastIndexOf('\r');
    if (last < 0) {
        return std::nullopt;
    }
    QByteArray file;
    for (const char ch : bytes.first(last + 1)) {
        file += ch;
        if (ch == '\r') {
            file += '\n';
        }
    }
    return file;
}

// The names file a download writes of what a buffer holds, taken in one slice.
inline std::optional<QByteArray> namesFileOf(const ReceiveBuffer &buffer)
{
    NamesFileSource source(buffer);
    if (!source.hasFile()) {
        return std::nullopt;
    }
    return source.take(buffer.size());
}

inline qsizetype namesLineCount(const ReceiveBuffer &buffer)
{
    return NamesFileSource(buffer).totalLines();
}

} // namespace testsupport
