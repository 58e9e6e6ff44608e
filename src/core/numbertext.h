#pragma once

#include <QStringView>

#include <optional>

// Reads the number at the start of a port box's text: spaces anywhere are skipped, then an
// optional sign, digits and an optional fraction; reading stops at the first character that
// cannot continue the number. A text that does not begin with a number reads as 0. A value too
// large for a double reads as an infinity of its sign.
double readNumberPrefix(QStringView text);

// Rounds to the nearest integer, a fraction of exactly one half going to the even neighbour.
// Empty when the rounded value does not fit 32 bits.
std::optional<qint32> roundToInt32(double value);
