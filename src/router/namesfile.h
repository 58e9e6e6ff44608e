#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The names file for a download's buffer: the buffer cut at every carriage return, each piece
// written as it came followed by CR LF, the text after the last carriage return left out. Empty
// when the buffer holds no carriage return, in which case no file is written.
std::optional<QByteArray> NamesFileContents(QByteArrayView buffer);
