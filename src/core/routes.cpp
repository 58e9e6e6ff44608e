/*
 * Turns the text of a takes file into routes, and single fields into router numbers or level sets,
 * with a sentence for whatever is refused. parseRoutes cuts the bytes into lines and the lines
 * into fields, then hands these to parseRouterNumber and parseLevels, which both rest on
 * parseInRange. The first bad line ends the reading, so a caller gets either the routes of the
 * whole text or one error, never a part of the routes.
 */
#include "core/routes.h"

#include "core/routersize.h"

#include <QList>

#include <algorithm>

namespace {

std::optional<int> parseInRange(QStringView text, int highest)
{
    // Four digits at most keep value at 9999 or less, so the sum below cannot overflow. Leading
    // zeros count: "0012" gives 12, "00012" is refused.
    if (text.isEmpty() || text.size() > 4) {
        return std::nullopt;
    }
    int value = 0;
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (ch.unicode() - u'0');
    }
    if (value < 1 || value > highest) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString fieldForSentence(QStringView text)
{
    constexpr qsizetype kMostShown = 32;
    QString shown;
    for (QChar c : text.first(std::min(text.size(), kMostShown))) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F ||
            (c.unicode() >= 0x80 && c.unicode() < 0xA0)) {
            // As the session log escapes a byte.
            shown += QStringLiteral("\\x") +
                     QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            shown += c;
        }
    }
    if (text.size() > kMostShown) {
        shown += QStringLiteral("...");
    }
    return shown;
}

std::optional<int> parseRouterNumber(QStringView text, QString *why)
{
    const std::optional<int> number = parseInRange(text, kNumberCount);
    // One arg call fills both places, so a "%2" inside the quoted field stays as it was typed.
    if (!number) {
        *why = QStringLiteral("\"%1\" is not a number from 1 to %2")
                   .arg(fieldForSentence(text), QString::number(kNumberCount));
    }
    return number;
}

std::optional<LevelSet> parseLevels(QStringView text, QString *why)
{
    LevelSet levels{};
    for (QStringView part : text.split(u',')) {
        // An empty part, as in "1,,2" or "1,", is refused; a repeated level just sets the same
        // flag again.
        const std::optional<int> level = parseInRange(part.trimmed(), kLevelCount);
        if (!level) {
            *why = QStringLiteral("the levels \"%1\" are not numbers from 1 to %2 split by commas")
                       .arg(fieldForSentence(text), QString::number(kLevelCount));
            return std::nullopt;
        }
        levels[size_t(*level - 1)] = true;
    }
    return levels;
}

std::variant<std::vector<Route>, RoutesError> parseRoutes(QByteArrayView text)
{
    std::vector<Route> routes;
    int lineNumber = 0;
    for (QByteArrayView rest = text; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView bytes = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        // Blank and comment lines count too, so the number matches the line in the file.
        if (++lineNumber > kMostRoutesLines) {
            return RoutesError{lineNumber, QStringLiteral("a takes file holds at most %1 lines")
                                               .arg(QString::number(kMostRoutesLines))};
        }
        // Measured before decoding and trimming, so a carriage return and outer spaces count.
        if (bytes.size() > kMostRouteLineLength) {
            return RoutesError{lineNumber, QStringLiteral("a line holds at most %1 bytes")
                                               .arg(QString::number(kMostRouteLineLength))};
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // Handles mixed runs: "5 \t7" splits at the space, is joined to "5\t\t7" and gives "5" and
        // "7".
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                       .join(u'\t')
                                       .split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() < 2 || fields.size() > 3) {
            return RoutesError{lineNumber, QStringLiteral("a take is SOURCE DESTINATION [LEVELS]")};
        }
        QString why;
        const std::optional<int> source = parseRouterNumber(fields[0], &why);
        const std::optional<int> destination =
            source ? parseRouterNumber(fields[1], &why) : std::nullopt;
        // A failed source or destination leaves levels empty as well, so the one test below covers
        // all three fields and why keeps the first failure's sentence.
        const std::optional<LevelSet> levels = !destination         ? std::nullopt
                                               : fields.size() == 3 ? parseLevels(fields[2], &why)
                                                                    : kDefaultLevels;
        if (!levels) {
            return RoutesError{lineNumber, why};
        }
        routes.push_back({*source, *destination, *levels});
    }
    return routes;
}
