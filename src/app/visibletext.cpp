/*
 * Cuts a chunk of bytes down to what an area can show, by adding up character widths, counted low,
 * until they pass the room there is. For text, visibleTrafficLines splits at LF and passes each
 * line to trafficReaching, which converts growing pieces until charactersReaching finds the cut
 * inside one. For the hex dump, dumpBytesFilling sums widths that a DumpWidths measured
 * beforehand.
 */
#include "app/visibletext.h"

#include "core/hexdump.h"

#include <algorithm>
#include <cmath>

namespace {

qreal countedAdvance(QChar ch, const QFontMetricsF &metrics)
{
    switch (ch.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
        return 0;
    default:
        return 0.75 * metrics.horizontalAdvance(ch);
    }
}

} // namespace

qsizetype charactersReaching(QStringView line, const QFontMetricsF &metrics, qreal width)
{
    qreal reached = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        reached += countedAdvance(line[i], metrics);
        if (reached > width) {
            // With 8-pixel characters counted as 6 and a width of 20, the fourth brings the sum to
            // 24, so i is 3 and 5 are kept.
            return std::min(i + 2, line.size());
        }
    }
    return line.size();
}

QString trafficReaching(QByteArrayView line, const QFontMetricsF &metrics, qreal width)
{
    // A piece at a time, growing: a line of characters counted as nothing can reach far.
    constexpr qsizetype kFirstPiece = 256;
    for (qsizetype made = std::min(line.size(), kFirstPiece);;
         made = std::min(line.size(), 4 * made)) {
        const QString text = trafficText(line.first(made));
        const qsizetype reaching = charactersReaching(text, metrics, width);
        // A result equal to the piece's length may only mean that the piece ran out, so a longer
        // one is tried. An empty line ends here on the first pass.
        if (reaching < made || made == line.size()) {
            return text.first(reaching);
        }
    }
}

QString visibleTrafficLines(QByteArrayView bytes, const QFontMetricsF &metrics, QSizeF size)
{
    const qreal width = size.width();
    const qreal lineSpacing = std::max<qreal>(metrics.lineSpacing(), 1);
    const auto lines = qsizetype(std::ceil(size.height() / lineSpacing)) + 1;
    QString shown;
    qsizetype start = 0;
    // start may equal the size: after a final LF one empty line is still taken.
    for (qsizetype taken = 0; taken < lines && start <= bytes.size(); ++taken) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            end = bytes.size();
        }
        shown += trafficReaching(bytes.sliced(start, end - start), metrics, width);
        if (end < bytes.size()) {
            shown += u'\n';
        }
        start = end + 1;
    }
    return shown;
}

DumpWidths::DumpWidths(const QFontMetricsF &metrics)
    : lineSpacing(std::max<qreal>(metrics.lineSpacing(), 1)),
      narrowestDigit(countedAdvance(u'F', metrics)), space(countedAdvance(u' ', metrics)),
      widestCode(2 * metrics.maxWidth() + 2 * metrics.horizontalAdvance(u' '))
{
    for (char ch : QByteArrayView("0123456789ABCDE")) {
        narrowestDigit = std::min(narrowestDigit, countedAdvance(QChar::fromLatin1(ch), metrics));
    }
}

qsizetype dumpBytesFilling(QByteArrayView bytes, const DumpWidths &widths, QSizeF size)
{
    // A wrapped line leaves less than one code's width unused, so lines + 1 areas' widths of codes
    // run past the last line the area shows.
    const qreal lines = std::ceil(size.height() / widths.lineSpacing) + 1;
    // With 8 lines, a width of 300 and a widest code of 40, this is 9 * 340 = 3060 pixels.
    const qreal filled = (lines + 1) * (size.width() + widths.widestCode);
    qreal reached = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would without the cast be negative and count as
        // one digit.
        reached += (static_cast<unsigned char>(bytes[i]) < 0x10 ? 1 : 2) * widths.narrowestDigit +
                   2 * widths.space;
        if (reached > filled) {
            return i + 1;
        }
    }
    return bytes.size();
}
