#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFontMetricsF>
#include <QSizeF>
#include <QString>

// The part of a text that an area can show, so that a long chunk is laid out only as far as it
// can be seen: laying out a few hundred characters on each update of the traffic areas costs more
// than the rest of the update. Each function keeps at least what the area shows, so the picture is
// the one the whole text would give. A character is counted at three quarters of its own advance
// (kerning cannot bring more into view), and control and format characters (a soft hyphen,
// a tab) as nothing.

// The characters of a line that reach into `width` pixels, and one more.
qsizetype charactersReaching(QStringView line, const QFontMetricsF &metrics, qreal width);

// The same for a line of traffic: its text (trafficText) as far as it reaches into `width`, and
// one more character. Only that much of the bytes is made into text, however long the line.
QString trafficReaching(QByteArrayView line, const QFontMetricsF &metrics, qreal width);

// Traffic shown as text from the top on lines of its own (broken at each LF, not wrapped) in an
// area of `size`: the lines that reach into its height and one more, each cut after what reaches
// into its width.
QString visibleTrafficLines(QByteArrayView bytes, const QFontMetricsF &metrics, QSizeF size);

// What the hex dump's rule needs of a font, measured once for it.
struct DumpWidths
{
    explicit DumpWidths(const QFontMetricsF &metrics);
    qreal lineSpacing;
    qreal narrowestDigit; // counted as charactersReaching counts
    qreal space;          // the same
    qreal widestCode;     // two of the widest characters and two spaces, uncounted
};

// How many bytes from the start of `bytes` fill a wrapped hex dump (hexDump's codes) in an area of
// `size`, and more than that, so that the dump of those bytes overflows the area as the whole
// one would.
qsizetype dumpBytesFilling(QByteArrayView bytes, const DumpWidths &widths, QSizeF size);
