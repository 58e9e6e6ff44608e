#pragma once

#include "core/routersize.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// Every router command ends with one carriage return and nothing else.
inline constexpr char kCommandEnd = '\r';

// Layout of the take request read by takeCommand (1-based positions 3-10 are the level
// flags, 11-14 the source, 15-18 the destination; the rest is padding).
inline constexpr qsizetype kTakeRequestLength = 35;

QByteArray readSourceRequest(qint16 n);
QByteArray readDestinationRequest(qint16 n);

// Turns a take request into ".S<levels><destination>,<source>\r". A number field whose value does
// not fit a 16-bit integer (only reachable with an exponent, "9E99") gives an empty command, which
// the send path does not send.
QByteArray takeCommand(QByteArrayView request);

// Composes the 35-character take request from the level flags and the two list texts; a text
// longer than four characters is cut, a shorter one leaves the rest of its field blank.
QByteArray composeTakeRequest(const std::array<bool, kLevelCount> &levels, QByteArrayView source,
                              QByteArrayView destination);
