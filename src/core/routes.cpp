/*
 * Turns a script's text into takes, with nothing kept between calls. parseRoutes cuts the text
 * into lines and fields and hands these to parseRouterNumber and parseLevels, which both read
 * digits through parseInRange and write the refusal sentence themselves. The first bad line ends
 * the reading, so a caller gets every take or none.
 */
#include "core/routes.h"

#include "core/routersize.h"

#include <QList>

namespace {

std::optional<int> parseInRange(QStringView text, int highest)
{
    // The length check comes first so that the value stays at 9999 or below and cannot overflow:
    // "0012" reads as 12, "00012" is refused.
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

std::optional<int> parseRouterNumber(QStringView text, QString *why)
{
    const std::optional<int> number = parseInRange(text, kNumberCount);
    if (!number) {
        *why = QStringLiteral("\"%1\" is not a number from 1 to %2")
                   .arg(text.toString(), QString::number(kNumberCount));
    }
    return number;
}

std::optional<LevelSet> parseLevels(QStringView text, QString *why)
{
    LevelSet levels{};
    // An empty text splits into one empty part, which is refused, so a success has at least one
    // level set. "1,3" sets flags 0 and 2; a repeated level changes nothing.
    for (QStringView part : text.split(u',')) {
        const std::optional<int> level = parseInRange(part.trimmed(), kLevelCount);
        if (!level) {
            *why = QStringLiteral("the levels \"%1\" are not numbers from 1 to %2 split by commas")
                       .arg(text.toString(), QString::number(kLevelCount));
            return std::nullopt;
        }
        levels[size_t(*level - 1)] = true;
    }
    return levels;
}

std::variant<std::vector<Route>, RoutesError> parseRoutes(QByteArrayView text)
{
    std::vector<Route> routes;
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    for (qsizetype at = 0; at < lines.size(); ++at) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        const int lineNumber = int(at + 1);
        const QString line = QString::fromUtf8(lines[at]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // Spaces become tabs before the second split, so mixed runs separate fields. Levels
        // therefore cannot hold spaces: "5 7 1, 2" makes four fields and is refused.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                       .join(u'\t')
                                       .split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() < 2 || fields.size() > 3) {
            return RoutesError{lineNumber, QStringLiteral("a take is DESTINATION SOURCE [LEVELS]")};
        }
        QString why;
        const std::optional<int> destination = parseRouterNumber(fields[0], &why);
        const std::optional<int> source =
            destination ? parseRouterNumber(fields[1], &why) : std::nullopt;
        // A failed number leaves this empty as well, so one test covers all three fields and why
        // keeps the first failure's sentence.
        const std::optional<LevelSet> levels = !source              ? std::nullopt
                                               : fields.size() == 3 ? parseLevels(fields[2], &why)
                                                                    : kDefaultLevels;
        if (!levels) {
            return RoutesError{lineNumber, why};
        }
        routes.push_back({*destination, *source, *levels});
    }
    return routes;
}
