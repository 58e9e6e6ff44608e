// The traffic areas on their own: two labels a direction and the Receive text box, as the window
// lays them out.
#include "app/chunkbox.h"
#include "app/trafficdisplay.h"
#include "trywait.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QWidget>

class TestTrafficDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void arrivalsArePaced();
    void clearKeepsTheNewestInTheTextBox();
    void aChunkPastTheBoundIsCut();

private:
    std::unique_ptr<QWidget> m_window;
    QLabel *m_receivedText = nullptr;
    QLabel *m_receivedHex = nullptr;
    ChunkBox *m_lastChunk = nullptr;
    TrafficDisplay *m_display = nullptr;
};

void TestTrafficDisplay::init()
{
    m_window = std::make_unique<QWidget>();
    auto *sentText = new QLabel(m_window.get());
    auto *sentHex = new QLabel(m_window.get());
    m_receivedText = new QLabel(m_window.get());
    m_receivedHex = new QLabel(m_window.get());
    m_lastChunk = new ChunkBox(m_window.get());
    for (QWidget *area :
         {static_cast<QWidget *>(sentText), static_cast<QWidget *>(sentHex),
          static_cast<QWidget *>(m_receivedText), static_cast<QWidget *>(m_receivedHex),
          static_cast<QWidget *>(m_lastChunk)}) {
        area->resize(490, 24);
    }
    m_display = new TrafficDisplay({sentText, sentHex, m_receivedText, m_receivedHex, m_lastChunk},
                                   m_window.get());
}

void TestTrafficDisplay::cleanup()
{
    m_window.reset();
}

void TestTrafficDisplay::arrivalsArePaced()
{
    // The first shows at once; those that come within the interval wait, and only the last of
    // them is shown, once the interval is over.
    QElapsedTimer clock;
    clock.start();
    m_display->showArrival("OK 1\r\n");
    QCOMPARE(m_receivedText->text(), QStringLiteral("OK 1\r\n"));
    m_display->showArrival("OK 2\r\n");
    m_display->showArrival("OK 3\r\n");
    QCOMPARE(m_receivedText->text(), QStringLiteral("OK 1\r\n"));
    TRY_COMPARE(m_receivedText->text(), QStringLiteral("OK 3\r\n"));
    QVERIFY2(clock.elapsed() >= 35, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_lastChunk->text(), QStringLiteral("OK 3\r\n"));
    QCOMPARE(m_receivedHex->text(), QStringLiteral("4F  4B  20  33  D  A  "));
    // A reply the window shows itself goes at once, and what was due is dropped: a clear then
    // leaves the text box with that reply.
    m_display->showArrival("OK 4\r\n");
    m_display->showReceived("OK 5\r\n");
    QCOMPARE(m_receivedText->text(), QStringLiteral("OK 5\r\n"));
    m_display->clearReceived();
    QCOMPARE(m_lastChunk->text(), QStringLiteral("OK 5\r\n"));
}

void TestTrafficDisplay::clearKeepsTheNewestInTheTextBox()
{
    m_display->showArrival("OK 1\r\n");
    m_display->showArrival("OK 2\r\n");
    m_display->clearReceived();
    QVERIFY(m_receivedText->text().isEmpty());
    QVERIFY(m_receivedHex->text().isEmpty());
    QCOMPARE(m_lastChunk->text(), QStringLiteral("OK 2\r\n"));
}

void TestTrafficDisplay::aChunkPastTheBoundIsCut()
{
    const QByteArray flood(TrafficDisplay::kWholeChunkBound + 100, 'x');
    m_display->showReceived(flood);
    QCOMPARE(m_lastChunk->text().size(), TrafficDisplay::kWholeChunkBound);
}

QTEST_MAIN(TestTrafficDisplay)
#include "tst_trafficdisplay.moc"
