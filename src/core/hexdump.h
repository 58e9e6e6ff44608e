#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Each byte's code in upper-case hex without leading zeros, followed by two spaces:
// "A\r" gives "41  D  ". Linear in the input; no length limit.
QByteArray hexDump(QByteArrayView text);
// The same dump added to the end of out (a log line is built in one buffer).
void appendHexDump(QByteArray &out, QByteArrayView text);

// The bytes as the traffic areas show them as text: one character a byte, Windows-1252 (so 0x80
// to 0x9F show as the characters operators know from Windows, such as \u20AC and \u2019), the
// five codes Windows-1252 leaves undefined and every other byte as Latin-1. The text and the hex
// dump line up, code for character.
QString trafficText(QByteArrayView bytes);
