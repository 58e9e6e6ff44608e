#pragma once

#include "core/commands.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>
#include <vector>

// One take as a script gives it.
struct Route
{
    int source;
    int destination;
    LevelSet levels;
};

// The levels a take switches when none are given: 1 to 3, as the window starts.
inline constexpr LevelSet kDefaultLevels{true, true, true, false, false, false, false, false};

// A field of a command line or a takes file as a sentence quotes it: at most 32 characters, with
// "..." after a longer one, control characters as \xNN, so that a bad field can neither make a
// line of megabytes nor reach a terminal raw.
QString fieldForSentence(QStringView text);

// A source or destination number, 1 to kNumberCount; nothing, with a sentence in why, otherwise.
std::optional<int> parseRouterNumber(QStringView text, QString *why);
// Levels as "1,2,3": each from 1 to kLevelCount, at least one; nothing, with why, otherwise.
std::optional<LevelSet> parseLevels(QStringView text, QString *why);

// A saved set of routes: one take a line, "SOURCE DESTINATION [LEVELS]" (the order of rtrctl's
// take and of the panel, left to right) split by spaces or tabs, blank lines and lines starting
// with '#' passed over, CR LF or LF line ends.
// The bounds of a takes file, so that a runaway input (`yes | rtrctl takes -`) is refused rather
// than read into memory: far more takes than a router has destinations on every level.
inline constexpr qsizetype kMostRoutesBytes = qsizetype(1) * 1024 * 1024;
inline constexpr int kMostRoutesLines = 65536;
inline constexpr qsizetype kMostRouteLineLength = 256;
struct RoutesError
{
    int line; // 1-based
    QString why;
};
std::variant<std::vector<Route>, RoutesError> parseRoutes(QByteArrayView text);
