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
    int destination;
    int source;
    LevelSet levels;
};

// The levels a take switches when none are given: 1 to 3, as the window starts.
inline constexpr LevelSet kDefaultLevels{true, true, true, false, false, false, false, false};

// A source or destination number, 1 to kNumberCount; nothing, with a sentence in why, otherwise.
std::optional<int> parseRouterNumber(QStringView text, QString *why);
// Levels as "1,2,3": each from 1 to kLevelCount, at least one; nothing, with why, otherwise.
std::optional<LevelSet> parseLevels(QStringView text, QString *why);

// A saved set of routes: one take a line, "DESTINATION SOURCE [LEVELS]" split by spaces or tabs,
// blank lines and lines starting with '#' passed over, CR LF or LF line ends.
struct RoutesError
{
    int line; // 1-based
    QString why;
};
std::variant<std::vector<Route>, RoutesError> parseRoutes(QByteArrayView text);
