// The window's Transmit and Receive areas, and the pace at which unasked traffic reaches them.
#include "app/frmrtr.h"

#include "app/chunkbox.h"
#include "app/visibletext.h"
#include "core/hexdump.h"

#include <QLabel>
#include <QTimer>

namespace {

// At most one update of the Receive area for unasked traffic in this time: faster than a screen
// redraws is wasted, and the newest chunk still shows within a frame or two of its arrival.
constexpr qint64 kTrafficUpdateMs = 40;

// A chunk up to the bound: shared, not copied, when it is within it (it nearly always is).
QByteArray firstOf(const QByteArray &bytes, qsizetype bound)
{
    return bytes.size() <= bound ? bytes : bytes.first(bound);
}

// Measured once a font, and again only when the labels' font changes (a style or a screen's
// change): measuring cost more than the rest of an update.
const DumpWidths &dumpWidthsFor(const QFont &font)
{
    static QFont measuredFont;
    static std::optional<DumpWidths> measured;
    if (!measured || font != measuredFont) {
        measured.emplace(QFontMetricsF(font));
        measuredFont = font;
    }
    return *measured;
}

// What a screen reader reads of a pair of traffic labels: a label that shows less than the whole
// chunk is read out whole (the text box and these names hold it up to the box's bound).
void nameTraffic(QLabel *textLabel, QLabel *hexLabel, const QString &wholeText,
                 QByteArrayView whole)
{
    textLabel->setAccessibleName(textLabel->text().size() < wholeText.size() ? wholeText
                                                                             : QString());
    const QString wholeHex = QString::fromLatin1(hexDump(whole));
    hexLabel->setAccessibleName(hexLabel->text().size() < wholeHex.size() ? wholeHex : QString());
}

// Each traffic label is given only what its area shows of a chunk (visibletext.h), and named
// for a screen reader when one listens. Returns the whole chunk's text.
QString showTraffic(QLabel *textLabel, QLabel *hexLabel, QByteArrayView whole, bool named)
{
    const QString wholeText = trafficText(whole);
    textLabel->setText(visibleLines(wholeText, QFontMetricsF(textLabel->font()),
                                    textLabel->contentsRect().size()));
    const qsizetype dumped =
        dumpBytesFilling(whole, dumpWidthsFor(hexLabel->font()), hexLabel->contentsRect().size());
    hexLabel->setText(QString::fromLatin1(hexDump(whole.first(dumped))));
    if (named) {
        nameTraffic(textLabel, hexLabel, wholeText, whole);
    }
    return wholeText;
}

} // namespace

void frmRTR::showTransmitted(const QByteArray &text)
{
    m_sentShown = firstOf(text, kWholeChunkBound);
    showTraffic(lblTX, lblTXHex, m_sentShown, m_screenReader.listening());
}

void frmRTR::showReceived(const QByteArray &text)
{
    m_arrivalShow->stop();
    m_arrivalDue.clear();
    m_receivedOnShow = firstOf(text, kWholeChunkBound);
    txtRX->setText(showTraffic(lblRX, lblRXHex, m_receivedOnShow, m_screenReader.listening()));
    m_receivedShown.start();
}

void frmRTR::nameShownTraffic()
{
    nameTraffic(lblTX, lblTXHex, trafficText(m_sentShown), m_sentShown);
    nameTraffic(lblRX, lblRXHex, trafficText(m_receivedOnShow), m_receivedOnShow);
}

void frmRTR::showArrival(const QByteArray &data)
{
    if (m_arrivalShow->isActive()) {
        m_arrivalDue = data;
        return;
    }
    const qint64 since = m_receivedShown.isValid() ? m_receivedShown.elapsed() : kTrafficUpdateMs;
    if (since >= kTrafficUpdateMs) {
        showReceived(data);
        return;
    }
    m_arrivalDue = data;
    m_arrivalShow->start(int(kTrafficUpdateMs - since));
}

void frmRTR::clearReceivedLabels()
{
    m_arrivalShow->stop();
    // The text box keeps the newest chunk, as it would had the chunk been shown when it came.
    if (!m_arrivalDue.isNull()) {
        txtRX->setText(
            trafficText(firstOf(std::exchange(m_arrivalDue, QByteArray()), kWholeChunkBound)));
    }
    m_receivedOnShow.clear();
    lblRX->clear();
    lblRX->setAccessibleName(QString());
    lblRXHex->clear();
    lblRXHex->setAccessibleName(QString());
}
