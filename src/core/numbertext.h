#pragma once

#include <QStringView>

#include <optional>

namespace numtext {

// How far the number grammar reaches: port boxes take sign, digits and a fraction; the
// four-character fields of a take request also take an exponent ("9E99").
enum class Exponent { No, Yes };

// Reads the number at the start of text: spaces anywhere are skipped, then an optional sign,
// digits, an optional fraction (and exponent); reading stops at the first character that cannot
// continue the number. A text that does not begin with a number reads as 0. A value too large for
// a double reads as an infinity of its sign.
double readNumberPrefix(QStringView text, Exponent exponent);

// Rounds to the nearest integer, a fraction of exactly one half going to the even neighbour.
// Empty when the rounded value does not fit the type.
std::optional<qint32> toLong(double value);
std::optional<qint16> toInteger(double value);

} // namespace numtext
