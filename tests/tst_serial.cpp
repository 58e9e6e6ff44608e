#include "app/chunkbox.h"
#include "app/frmrtr.h"
#include "core/sessionlog.h"
#include "files.h"
#include "links/portnames.h"
#include "links/serialcontrol.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

class TestSerial : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void applyOpensPresetPort();
    void applyFailures_data();
    void applyFailures();
    void applyReopensWithNewSettings();
    void takeOverSerial();
    void getAndClear();
    void serialEventsAreLogged();
    void failedReopenIsNoPortError();
    void getOnAPortThatWentSaysSo();
    void getAndClearLeaveWithTheMode();
    void takeFollowsThePortAfterATcpSpell();
    void farEndHangUpClosesPort();
    void unreadInputIsBounded();
    void serialDownload();
    void downloadOnClosedPortReportsOnce();

private:
    QLabel *label(const char *name) { return get<QLabel>(name); }
    bool applyAndWaitOpen();

    // The far end of the line. It is made before the window and dropped after it, and a test may
    // replace it midway.
    std::unique_ptr<SerialPeer> m_peer;
};

void TestSerial::init()
{
    m_peer = std::make_unique<SerialPeer>();
    QVERIFY2(m_peer->isValid(), qPrintable(m_peer->whyNot()));
    openWindow();
    const QString slave = m_peer->deviceName();
    setPortNameRule(*m_window,
                    [slave](int port) { return port == 1 ? slave : kMissingSerialDevice; });
    QVERIFY(click("chkCom(1)"));
    QVERIFY(!m_window->panelState().useTcp);
}

// The window goes first, so that it is done with the port before the far end of the line
// disappears.
void TestSerial::cleanup()
{
    closeWindow();
    m_peer.reset();
}

bool TestSerial::applyAndWaitOpen()
{
    SerialControl *serial = m_window->internals().serial;
    if (!click("cmdPort") || !QTest::qWaitFor([serial] { return serial->isOpen(); }, 5000)) {
        return false;
    }
    return QTest::qWaitFor([this] { return label("lblPort")->text() == QStringLiteral("Open"); },
                           5000);
}

// No list is touched before Apply, so this shows what the window's presets alone give: port 1 at
// 9600,N,8,1.
void TestSerial::applyOpensPresetPort()
{
    QVERIFY(applyAndWaitOpen());
    auto *comm = m_window->internals().serial;
    QCOMPARE(comm->portNumber(), 1);
    QCOMPARE(serialSettingsText(comm->settings()), QStringLiteral("9600,N,8,1"));
    for (const char *name : {"cmdTake", "cmdGet", "cmdClear", "cmdSrcDownload", "cmdMakeRTR"}) {
        QVERIFY2(get<QWidget>(name)->isEnabled(), name);
    }
    // The list names the device each number opens.
    QCOMPARE(get<QComboBox>("cmbPort")->itemData(0, Qt::ToolTipRole).toString(),
             m_peer->deviceName());
}

// How the link's own failures read is tested with the link (tst_serialcontrol); here, how the
// window tells them, and its own refusal of settings not picked.
void TestSerial::applyFailures_data()
{
    // List positions count from 0, so portIndex 1 picks port 2, which init() ties to the missing
    // device. A stopIndex of -1 leaves nothing picked, and the settings text then ends in an empty
    // part: "9600,N,8,".
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<int>("stopIndex");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("port that does not exist")
        << 1 << 0
        << QStringList{QStringLiteral("Port 2 (%1) does not exist on this computer.")
                           .arg(kMissingSerialDevice)};
    QTest::newRow("stop bits not picked")
        << 0 << -1 << QStringList{QStringLiteral("9600,N,8,"), QStringLiteral("stop bits")};
}

void TestSerial::applyFailures()
{
    QFETCH(int, portIndex);
    QFETCH(int, stopIndex);
    QFETCH(QStringList, mentions);
    get<QComboBox>("cmbPort")->setCurrentIndex(portIndex);
    get<QComboBox>("cmbStop")->setCurrentIndex(stopIndex);
    WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    closeNextModalBox(&text, &title, &icon);
    QVERIFY(click("cmdPort"));
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(icon, QMessageBox::Critical);
    for (const QString &mention : mentions) {
        QVERIFY2(text.contains(mention), qPrintable(text));
    }
    // What the box told is in the log too.
    QVERIFY(log.taken().contains("\tmessage\t" + text.toUtf8() + '\n'));
    QVERIFY(!m_window->internals().serial->isOpen());
    TRY_COMPARE(label("lblPort")->text(), QStringLiteral("Closed"));
    QVERIFY(!get<QWidget>("frameTake")->isEnabled());
}

void TestSerial::applyReopensWithNewSettings()
{
    QVERIFY(applyAndWaitOpen());
    get<QComboBox>("cmbRate")->setCurrentIndex(8);
    QVERIFY(click("cmdPort"));
    auto *comm = m_window->internals().serial;
    QVERIFY(comm->isOpen());
    QCOMPARE(serialSettingsText(comm->settings()), QStringLiteral("38400,N,8,1"));
    QCOMPARE(comm->findChild<QSerialPort *>()->baudRate(), 38400);
}

void TestSerial::takeOverSerial()
{
    QVERIFY(applyAndWaitOpen());
    get<QComboBox>("cmbSRC")->setCurrentIndex(4);
    get<QComboBox>("cmbDES")->setCurrentIndex(9);
    QVERIFY(click("cmdTake"));
    QByteArray line;
    QVERIFY(QTest::qWaitFor([&] { return (line += m_peer->takeReceived()).size() >= 10; }));
    QCOMPARE(line, QByteArray(".SVAB10,5\r"));
    QCOMPARE(label("lblTXHex")->text(), QStringLiteral("2E  53  56  41  42  31  30  2C  35  D  "));
}

void TestSerial::getAndClear()
{
    QVERIFY(applyAndWaitOpen());
    auto *comm = m_window->internals().serial;
    const QByteArray raw("<b>x</b>\0\xff\r", 11);
    m_peer->write(raw);
    TRY_COMPARE(comm->inputCount(), raw.size());
    QVERIFY(click("cmdGet"));
    QCOMPARE(comm->inputCount(), 0);
    QCOMPARE(label("lblRX")->text(), QString::fromLatin1(raw)); // byte for character
    QCOMPARE(label("lblRXHex")->text(),
             QStringLiteral("3C  62  3E  78  3C  2F  62  3E  0  FF  D  "));
    QVERIFY(m_window->panelState().receiveBuffer.isEmpty()); // Get does not collect

    // Nothing waiting: Get blanks the Receive area.
    QVERIFY(click("cmdGet"));
    QVERIFY(label("lblRX")->text().isEmpty());
    QVERIFY(label("lblRXHex")->text().isEmpty());
    QVERIFY(get<ChunkBox>("txtRX")->text().isEmpty());

    // Clear discards what waits and blanks the labels, but keeps the text box.
    m_peer->write("keep");
    TRY_COMPARE(comm->inputCount(), 4);
    QVERIFY(click("cmdGet"));
    m_peer->write("discard me");
    TRY_COMPARE(comm->inputCount(), 10);
    QVERIFY(click("cmdClear"));
    QCOMPARE(comm->inputCount(), 0);
    QVERIFY(label("lblRX")->text().isEmpty());
    QCOMPARE(get<ChunkBox>("txtRX")->text(), QStringLiteral("keep"));
    QVERIFY(click("cmdGet"));
    QVERIFY(get<ChunkBox>("txtRX")->text().isEmpty()); // nothing was left to get
}

void TestSerial::serialEventsAreLogged()
{
    // The port's opening, each Get that brought bytes, a reopen, and a line that failed.
    WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    QVERIFY(applyAndWaitOpen());
    auto *comm = m_window->internals().serial;
    QVERIFY(click("cmdGet")); // nothing waits: nothing is logged
    m_peer->write("abc\r");
    TRY_COMPARE(comm->inputCount(), 4);
    QVERIFY(click("cmdGet"));
    QVERIFY(applyAndWaitOpen());
    QByteArrayList expected{"port opened", "received abc\\r", "port closed", "port opened"};
    if (SerialPeer::kCanHangUp) {
        m_peer->hangUp();
        TRY_VERIFY(!comm->isOpen());
        TRY_COMPARE(label("lblPort")->text(), QStringLiteral("Closed"));
        expected.append("error " + comm->closeReason().toUtf8());
        // Said once, not again at each tick that finds the port still closed.
        QSignalSpy ticks(m_window->internals().portTimer, &QTimer::timeout);
        QVERIFY(QTest::qWaitFor([&ticks] { return ticks.size() >= 2; }, 5000));
    }
    QCOMPARE(log.events(), expected);
}

void TestSerial::failedReopenIsNoPortError()
{
    // The operator's Apply closes the open port first; a new port that cannot open is the box's
    // message, not an error of a port that closed by itself.
    WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    QVERIFY(applyAndWaitOpen());
    setPortNameRule(*m_window, [](int) { return kMissingSerialDevice; });
    QString text;
    closeNextModalBox(&text);
    QVERIFY(click("cmdPort"));
    TRY_COMPARE(label("lblPort")->text(), QStringLiteral("Closed"));
    QSignalSpy ticks(m_window->internals().portTimer, &QTimer::timeout);
    QVERIFY(QTest::qWaitFor([&ticks] { return ticks.size() >= 2; }, 5000));
    QCOMPARE(log.events(),
             (QByteArrayList{"port opened", "port closed", "message " + text.toUtf8()}));
}

void TestSerial::getOnAPortThatWentSaysSo()
{
    if (!SerialPeer::kCanHangUp) {
        QSKIP("no counterpart: a COM port's line cannot hang up, it only goes quiet");
    }
    QVERIFY(applyAndWaitOpen());
    TRY_VERIFY(get<QWidget>("cmdGet")->isEnabled());
    // The click comes before the monitor's next tick has seen the port go.
    m_window->internals().portTimer->stop();
    auto *comm = m_window->internals().serial;
    m_peer->hangUp();
    TRY_VERIFY(!comm->isOpen());
    QVERIFY(click("cmdGet"));
    TRY_COMPARE(openMessageBoxes().size(), 1);
    QCOMPARE(openMessageBoxes().constFirst()->text(),
             QStringLiteral("Nothing could be read: the serial port is not open."));
}

void TestSerial::getAndClearLeaveWithTheMode()
{
    // Get and Clear read the serial port: in TCP mode the monitor greys them, the port still open,
    // though a connected router keeps the Receive frame around them enabled.
    QTcpServer router;
    QVERIFY(router.listen(QHostAddress::LocalHost));
    QVERIFY(click("chkCom(0)"));
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), router.serverPort()));
    QVERIFY(click("chkCom(1)"));
    QVERIFY(applyAndWaitOpen());
    TRY_VERIFY(get<QWidget>("cmdGet")->isEnabled() && get<QWidget>("cmdClear")->isEnabled());
    QVERIFY(click("chkCom(0)"));
    TRY_VERIFY(!get<QWidget>("cmdGet")->isEnabled() && !get<QWidget>("cmdClear")->isEnabled());
    QVERIFY(m_window->internals().serial->isOpen());
}

void TestSerial::takeFollowsThePortAfterATcpSpell()
{
    // The TCP monitor greys Take while no router is connected; in serial mode, the port open,
    // the take goes out again.
    QVERIFY(click("chkCom(0)"));
    TRY_VERIFY(!get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(click("chkCom(1)"));
    QVERIFY(applyAndWaitOpen());
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(click("cmdTake"));
    QByteArray line;
    QVERIFY(QTest::qWaitFor([&] { return (line += m_peer->takeReceived()).size() >= 9; }));
    QCOMPARE(line, QByteArray(".SVAB1,1\r"));
}

void TestSerial::farEndHangUpClosesPort()
{
    if (!SerialPeer::kCanHangUp) {
        QSKIP("no counterpart: a COM port's line cannot hang up, it only goes quiet");
    }
    QVERIFY(applyAndWaitOpen());
    auto *comm = m_window->internals().serial;
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    m_peer->hangUp();
    TRY_VERIFY(!comm->isOpen());
    TRY_COMPARE(label("lblPort")->text(), QStringLiteral("Closed"));
    QVERIFY(!get<QWidget>("cmdTake")->isEnabled());
    // The focus went to "Comm Port", and "12" typed on changed the port to 12: it goes to Apply,
    // where typing changes nothing and Space opens the port again.
    QCOMPARE(m_window->focusWidget(), get<QWidget>("cmdPort"));
    const int port = get<QComboBox>("cmbPort")->currentIndex();
    QTest::keyClicks(m_window->focusWidget(), QStringLiteral("12"));
    QCOMPARE(get<QComboBox>("cmbPort")->currentIndex(), port);
    // The caption stays the state; the tooltip says why the port closed.
    QVERIFY2(label("lblPort")->toolTip().contains(QStringLiteral("failed and was closed")),
             qPrintable(label("lblPort")->toolTip()));

    // A new line and the next Apply work again.
    m_peer = std::make_unique<SerialPeer>();
    const QString slave = m_peer->deviceName();
    setPortNameRule(*m_window, [slave](int) { return slave; });
    QVERIFY(applyAndWaitOpen());
    TRY_VERIFY(label("lblPort")->toolTip().isEmpty());
}

void TestSerial::unreadInputIsBounded()
{
    // Input nobody reads used to grow without limit; now it stops at the bound, the rest is
    // dropped, and the next read says so once.
    QVERIFY(applyAndWaitOpen());
    auto *comm = m_window->internals().serial;
    const qint64 target = SerialControl::kInputLimit + 512 * 1024;
    QVERIFY(m_peer->pour(target, 20000));
    TRY_COMPARE(comm->inputCount(), SerialControl::kInputLimit);
    QVERIFY(click("cmdGet"));
    QCOMPARE(comm->inputCount(), 0); // the whole bound in one read
    QVERIFY(label("lblRX")->text().startsWith(u'n'));
    QCOMPARE(openMessageBoxes().size(), 1);
    const auto lostCount = [](const QString &text) {
        return text.first(text.indexOf(u' ')).toLongLong();
    };
    const QString first = openMessageBoxes().constFirst()->text();
    QVERIFY2(first.contains(QStringLiteral("were lost")), qPrintable(first));

    // Regression: each later loss stacked a box of its own. The open box counts them all.
    QVERIFY(m_peer->pour(target, 20000));
    TRY_COMPARE(comm->inputCount(), SerialControl::kInputLimit);
    QVERIFY(click("cmdGet"));
    QStringList told = closeMessageBoxes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(lostCount(told.first()) > lostCount(first), qPrintable(told.first()));
    QVERIFY(click("cmdGet"));
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestSerial::serialDownload()
{
    QVERIFY(applyAndWaitOpen());
    m_peer->answerWith(nameReply);
    // Waiting before the click is discarded.
    m_peer->write("stale\r");
    TRY_COMPARE(m_window->internals().serial->inputCount(), 6);
    get<QComboBox>("cmbSrcStart")->setCurrentIndex(2);
    get<QComboBox>("cmbSrcEnd")->setCurrentIndex(4);
    auto *timer = m_window->internals().sourceTimer;
    QVERIFY(click("cmdSrcDownload"));
    QVERIFY(timer->isActive());
    // The run's end, and its file written on the file worker.
    TRY_VERIFY(downloadsDone(*m_window));
    QCOMPARE(fileBytes(m_window->panelState().sourceFile),
             QByteArray("Source 3\r\n\nSource 4\r\n\nSource 5\r\n"));
    // Each tick's bytes were shown as they were read, the last reply last.
    QVERIFY2(label("lblRX")->text().startsWith(QStringLiteral("Source 5")),
             qPrintable(label("lblRX")->text()));
    QVERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestSerial::downloadOnClosedPortReportsOnce()
{
    // The port never opened; the monitor has not ticked yet, so the controls are still usable.
    m_window->internals().enableRouterControls(true);
    get<QComboBox>("cmbDesEnd")->setCurrentIndex(3);
    auto *timer = m_window->internals().destinationTimer;
    QVERIFY(click("cmdDesDownload"));
    TRY_VERIFY(!timer->isActive());
    QStringList texts;
    for (QMessageBox *box : openMessageBoxes()) {
        texts.append(box->text());
    }
    // One box, the second report joined to the first: they do not pile up over the window.
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().count(QStringLiteral("could not read")), 1);
    QCOMPARE(texts.first().count(QStringLiteral("could not send")), 1);
    QVERIFY(texts.first().indexOf(QStringLiteral("could not read")) <
            texts.first().indexOf(QStringLiteral("could not send")));
    QVERIFY(label("lblTX")->text().isEmpty());
    QVERIFY(!fileBytes(m_window->panelState().destinationFile));
}

// The tests show real widgets, which need a full QApplication.
QTEST_MAIN(TestSerial)
#include "tst_serial.moc"
