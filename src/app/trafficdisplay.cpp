#include "app/trafficdisplay.h"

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
void nameTraffic(QLabel *textLabel, QLabel *hexLabel, QByteArrayView whole)
{
    const QString wholeText = trafficText(whole);
    textLabel->setAccessibleName(textLabel->text().size() < wholeText.size() ? wholeText
                                                                             : QString());
    const QString wholeHex = QString::fromLatin1(hexDump(whole));
    hexLabel->setAccessibleName(hexLabel->text().size() < wholeHex.size() ? wholeHex : QString());
}

// Each traffic label is given only what its area shows of a chunk (visibletext.h), and named
// for a screen reader when one listens; only that much of the chunk is made into text.
void showTraffic(QLabel *textLabel, QLabel *hexLabel, QByteArrayView whole, bool named)
{
    textLabel->setText(visibleTrafficLines(whole, QFontMetricsF(textLabel->font()),
                                           textLabel->contentsRect().size()));
    const qsizetype dumped =
        dumpBytesFilling(whole, dumpWidthsFor(hexLabel->font()), hexLabel->contentsRect().size());
    hexLabel->setText(QString::fromLatin1(hexDump(whole.first(dumped))));
    if (named) {
        nameTraffic(textLabel, hexLabel, whole);
    }
}

} // namespace

TrafficDisplay::TrafficDisplay(const Areas &areas, QObject *parent)
    : QObject(parent), m_areas(areas), m_nextUpdate(new QTimer(this))
{
    m_nextUpdate->setSingleShot(true);
    m_nextUpdate->setTimerType(Qt::PreciseTimer);
    connect(m_nextUpdate, &QTimer::timeout, this,
            [this] { showReceived(std::exchange(m_dueChunk, QByteArray())); });
}

void TrafficDisplay::showSent(const QByteArray &bytes)
{
    m_sentChunk = firstOf(bytes, kWholeChunkBound);
    showTraffic(m_areas.sentText, m_areas.sentHex, m_sentChunk, m_screenReader.listening());
}

void TrafficDisplay::showReceived(const QByteArray &bytes)
{
    m_nextUpdate->stop();
    m_dueChunk.clear();
    m_receivedChunk = firstOf(bytes, kWholeChunkBound);
    showTraffic(m_areas.receivedText, m_areas.receivedHex, m_receivedChunk,
                m_screenReader.listening());
    m_areas.lastChunk->setChunk(m_receivedChunk);
    m_sinceReceivedShown.start();
}

void TrafficDisplay::nameShown()
{
    nameTraffic(m_areas.sentText, m_areas.sentHex, m_sentChunk);
    nameTraffic(m_areas.receivedText, m_areas.receivedHex, m_receivedChunk);
}

void TrafficDisplay::showArrival(const QByteArray &bytes)
{
    if (m_nextUpdate->isActive()) {
        m_dueChunk = bytes;
        return;
    }
    const qint64 since =
        m_sinceReceivedShown.isValid() ? m_sinceReceivedShown.elapsed() : kTrafficUpdateMs;
    if (since >= kTrafficUpdateMs) {
        showReceived(bytes);
        return;
    }
    m_dueChunk = bytes;
    m_nextUpdate->start(int(kTrafficUpdateMs - since));
}

void TrafficDisplay::clearReceived()
{
    m_nextUpdate->stop();
    // The text box keeps the newest chunk, as it would had the chunk been shown when it came.
    if (!m_dueChunk.isNull()) {
        m_areas.lastChunk->setChunk(
            firstOf(std::exchange(m_dueChunk, QByteArray()), kWholeChunkBound));
    }
    m_receivedChunk.clear();
    m_areas.receivedText->clear();
    m_areas.receivedText->setAccessibleName(QString());
    m_areas.receivedHex->clear();
    m_areas.receivedHex->setAccessibleName(QString());
}
