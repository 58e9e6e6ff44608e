#pragma once

#include "core/routersize.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <chrono>

// One take or names request every 100 ms, which gives a router's reply a whole tick to come back.
// The panel's download and rtrctl go at this pace.
inline constexpr std::chrono::milliseconds kRequestPace{100};

// Every router command ends with one carriage return and nothing else.
inline constexpr char kCommandEnd = '\r';

// The levels a take switches, level 1 first.
using LevelSet = std::array<bool, kLevelCount>;

QByteArray readSourceRequest(qint16 n);
QByteArray readDestinationRequest(qint16 n);

// ".S<levels><destination>,<source>\r", the levels as their letters V, A, B, C, D, E, F, G in
// level order.
QByteArray takeCommand(const LevelSet &levels, int source, int destination);
