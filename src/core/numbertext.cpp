/*
 * Converts between typed text and numbers. readNumberPrefix is lenient and takes whatever number
 * the text starts with, while wholeNumber refuses anything but plain digits within a range.
 * Out-of-range input is reported or turned into infinity, which roundToInt32 refuses.
 */
#include "core/numbertext.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// ASCII digits only, which the casts to char and the subtraction of '0' rely on.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

template <typename Int> std::optional<Int> roundToInt(double value)
{
    // nearbyint rounds in the default mode, which is to nearest with ties to even.
    const double rounded = std::nearbyint(value);
    // Checked after rounding: for qint32, 2147483647.4 passes and 2147483647.5 does not. The
    // negated form also refuses NaN, for which both comparisons are false.
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        return std::nullopt;
    }
    return static_cast<Int>(rounded);
}

} // namespace

// Spaces count nowhere, not even between digits: "- 1 2.5x" gives -12.5. Exponents are not read,
// so "1e5" gives 1, and text without a digit gives 0.
double readNumberPrefix(QStringView text)
{
    // Collect the characters that form the number, spaces dropped, then convert them once.
    std::string number;
    qsizetype pos = 0;
    auto peek = [&]() -> QChar {
        while (pos < text.size() && text[pos] == u' ') {
            ++pos;
        }
        return pos < text.size() ? text[pos] : QChar();
    };

    bool negative = false;
    if (const QChar c = peek(); c == u'+' || c == u'-') {
        negative = c == u'-';
        ++pos;
    }
    bool anyDigit = false;
    while (isDigit(peek())) {
        number += static_cast<char>(text[pos++].unicode());
        anyDigit = true;
    }
    if (peek() == u'.') {
        ++pos;
        number += '.';
        while (isDigit(peek())) {
            number += static_cast<char>(text[pos++].unicode());
            anyDigit = true;
        }
    }
    if (!anyDigit) {
        return 0.0;
    }
    if (number.front() == '.') {
        number.insert(number.begin(), '0');
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value unchanged here and reports too large and too small alike, so the
    // digits must decide.
    if (ec == std::errc::result_out_of_range) {
        // Too small when nothing but zeros comes before the point, else too large.
        const bool tiny = number.find_first_not_of('0') == number.find('.');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::optional<qint32> roundToInt32(double value)
{
    return roundToInt<qint32>(value);
}

TypedNumber typeDigit(QStringView digitsBefore, QChar digit, int highest)
{
    const QString digits = digitsBefore.toString() + digit;
    QStringView significant = digits;
    while (significant.startsWith(u'0')) {
        significant = significant.sliced(1);
    }
    if (significant.isEmpty()) {
        return {digits, std::nullopt};
    }
    // Compared by length first, so that no run of digits can overflow.
    const qsizetype longest = QString::number(highest).size();
    // With highest 1024, "01024" has four significant digits and is taken; "10240" has five and
    // becomes 1025, just enough to be refused.
    const int value = significant.size() <= longest ? significant.toInt() : highest + 1;
    if (value > highest) {
        return {digits, std::nullopt, true};
    }
    return {digits, value};
}

QString routerNumberText(int k)
{
    QString text(4, u'0');
    // Fills from the right: 37 gives "0037". Only the last four digits fit, and zero or less
    // leaves "0000".
    for (qsizetype at = text.size() - 1; at >= 0 && k > 0; --at, k /= 10) {
        text[at] = QChar(u'0' + k % 10);
    }
    return text;
}

std::optional<int> wholeNumber(QStringView text, int lowest, int highest)
{
    constexpr qsizetype kMostDigits = 9; // fits an int whatever the digits
    // Leading zeros count towards the nine, so ten characters are refused even when their value is
    // small.
    if (text.isEmpty() || text.size() > kMostDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (QChar c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

QString wholeNumberRefused(const QString &option, int lowest, int highest, const QString &given)
{
    // One arg call with all four texts fills them in a single pass, so a "%2" inside given stays
    // as typed.
    return QCoreApplication::translate("NumberText",
                                       "%1 takes a whole number from %2 to %3, not \"%4\".")
        .arg(option, QString::number(lowest), QString::number(highest), given);
}
