#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The names file for a download's buffer: the buffer cut at every carriage return, each piece
// written as it came followed by CR LF, the text after the last carriage return left out. Empty
// when the buffer holds no carriage return, in which case no file is written.
std::optional<QByteArray> namesFileContents(QByteArrayView buffer);

// The most the receive buffer holds. Only a running download reads it, and a name download needs
// kilobytes, but a router that talks without end must not use up the memory.
inline constexpr qsizetype kReceiveBufferLimit = qsizetype(256) * 1024 * 1024;

// Appends data to the receive buffer. Past limit the oldest bytes go, down to half the limit so
// the cost stays linear; returns true when bytes were dropped.
bool appendBounded(QByteArray &buffer, QByteArrayView data, qsizetype limit = kReceiveBufferLimit);
