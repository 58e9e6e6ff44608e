#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Reads the number at the start of a port box's text: spaces anywhere are skipped, then an
// optional sign, digits and an optional fraction; reading stops at the first character that
// cannot continue the number. A text that does not begin with a number reads as 0. A value too
// large for a double reads as an infinity of its sign.
double readNumberPrefix(QStringView text);

// "0001" to "1024": a router number as the number lists, the names download and its log show it.
QString routerNumberText(int k);

// A whole number as a command line gives it: digits only (no sign, no spaces), from lowest to
// highest; nothing otherwise. Both programs read their numbers with it.
std::optional<int> wholeNumber(QStringView text, int lowest, int highest);
// The sentence for an option whose value is not such a number.
QString wholeNumberRefused(const QString &option, int lowest, int highest, const QString &given);

// Rounds to the nearest integer, a fraction of exactly one half going to the even neighbour.
// Empty when the rounded value does not fit 32 bits.
std::optional<qint32> roundToInt32(double value);

// What a digit typed into a list of the numbers 1 to highest picks: the digits typed before it
// (within the list's type-ahead time) and it, read as one number. Leading zeros pick nothing yet
// and are kept. A number past the list picks nothing, and nor does any digit that continues it:
// "1025" must not pick 0005 and route the wrong source.
struct TypedNumber
{
    QString digits;            // what the next digit continues
    std::optional<int> number; // the number to pick, if any
    bool pastTheList = false;  // the digits make a number the list does not hold
};
TypedNumber typeDigit(QStringView digitsBefore, QChar digit, int highest);
