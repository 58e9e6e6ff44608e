// The traffic areas on their own: two labels a direction and the Receive text box, as the window
// lays them out.
#include "app/chunkbox.h"
#include "app/toolkit.h"
#include "app/trafficdisplay.h"
#include "app/visibletext.h"
#include "core/hexdump.h"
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
    void onlyTheShownPartIsMadeText_data();
    void onlyTheShownPartIsMadeText();
    void labelLaysOutAgainWhatChanged_data();
    void labelLaysOutAgainWhatChanged();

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

void TestTrafficDisplay::onlyTheShownPartIsMadeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << QByteArray("OK\r\n");
    QTest::newRow("one long line") << QByteArray(5000, 'W');
    // Counted as nothing, so the text must be made far past its first pieces.
    QTest::newRow("a long run of soft hyphens")
        << QByteArray(3000, '\xAD') + QByteArray(2000, '\t') + QByteArray(400, '\x80');
    QByteArray lines;
    for (int i = 0; lines.size() < 20000; ++i) {
        lines += QByteArray(i % 700, char('a' + i % 26)) + "\r\n";
    }
    QTest::newRow("lines of every length") << lines;
    QTest::newRow("empty lines") << QByteArray(50, '\n');
}

void TestTrafficDisplay::onlyTheShownPartIsMadeText()
{
    // What is made a piece at a time is what the whole text shows: each line of it cut where it
    // stops reaching into the width, as many lines as reach into the height and one more.
    QFETCH(QByteArray, bytes);
    const QFontMetricsF metrics(m_receivedText->font());
    constexpr qreal kWidth = 490;
    constexpr int kRows = 5;
    const QStringList lines = trafficText(bytes).split(u'\n');
    const auto cut = [&](const QString &line) {
        return line.first(charactersReaching(line, metrics, kWidth));
    };
    const qsizetype firstEnd = bytes.contains('\n') ? bytes.indexOf('\n') : bytes.size();
    QCOMPARE(trafficReaching(bytes.first(firstEnd), metrics, kWidth), cut(lines.first()));
    QStringList shown =
        visibleTrafficLines(bytes, metrics, QSizeF(kWidth, kRows * metrics.lineSpacing()))
            .split(u'\n');
    const qsizetype taken = std::min<qsizetype>(lines.size(), kRows + 1);
    if (shown.size() > taken) { // the last line taken ended in a line feed
        QCOMPARE(shown.size(), taken + 1);
        QCOMPARE(shown.takeLast(), QString());
    }
    QCOMPARE(shown.size(), taken);
    for (qsizetype i = 0; i < taken; ++i) {
        QCOMPARE(shown[i], cut(lines[i]));
    }
}

void TestTrafficDisplay::labelLaysOutAgainWhatChanged_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bold");
    QTest::newRow("narrowed") << 200 << false;
    QTest::newRow("a new font") << 490 << true;
}

void TestTrafficDisplay::labelLaysOutAgainWhatChanged()
{
    // A traffic label keeps its lines while its text stands; narrowed, or given a new font, with
    // the same text, it looks as a label made so does.
    QFETCH(int, width);
    QFETCH(bool, bold);
    const auto place = [this](toolkit::SelectableLabel &label) {
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.setGeometry(0, 30, 490, 40);
    };
    const QString text = QString::fromLatin1(hexDump("Camera 12, Camera 13, Camera 14"));
    toolkit::SelectableLabel label(text, m_window.get());
    place(label);
    m_window->show();
    QVERIFY(!label.grab().isNull()); // laid out at first
    QFont font = label.font();
    font.setBold(bold);
    label.setFont(font);
    label.resize(width, label.height());
    toolkit::SelectableLabel made(text, m_window.get());
    place(made);
    made.setFont(font);
    made.resize(width, made.height());
    QCOMPARE(label.grab().toImage(), made.grab().toImage());
}
