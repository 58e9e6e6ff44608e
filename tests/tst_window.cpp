#include "app/chunkbox.h"
#include "app/frmrtr.h"
#include "app/icon.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "core/hexdump.h"
#include "core/sessionlog.h"
#include "core/version.h"
#include "files.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"
#include "namesoracle.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QBackingStore>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

using testsupport::closeMessageBoxes;
using testsupport::heldBytes;
using testsupport::openMessageBoxes;
using testsupport::PanelTest;

class TestWindow : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startUp();
    void numberLists();
    void listsBuildPopupsOnFirstUse();
    void boxedCaptionsFitTheirBoxes();
    void controlsLookAsDesigned_data();
    void controlsLookAsDesigned();
    void modeSwitch_data();
    void modeSwitch();
    void routerControlsFollowFrames();
    void tcpConnectedAndPeerClosed();
    void tcpFailedAttempts_data();
    void tcpFailedAttempts();
    void unusablePortOrHost_data();
    void unusablePortOrHost();
    void receivedChunksAndRawBytes();
    void largeChunkShownWhole();
    void labelsShowWhatTheWholeChunkShows_data();
    void labelsShowWhatTheWholeChunkShows();
    void labelsDrawFromTheTop_data();
    void labelsDrawFromTheTop();
    void labelsLookTheSameWhenSelectable_data();
    void labelsLookTheSameWhenSelectable();
    void trafficUpdatesRepaintOnlyTheAreas();
    void trafficLabelsShowTheWindowBehindThem();
    void trafficAreasShowWhatTheyPaint();
    void trafficShownCharacterForCharacter();
    void nextChunkShownAfterALongOne();
    void chunkDueAtClearReachesTheBox();
    void tricklingRouterShownAtScreenRate();
    void takeOverTcp();
    void takeFollowsTheLinkOfItsMode();
    void formPaintedAsDesigned();
    void refusedSendIsNotShown();
    void modeSwitchKeepsConnection();
    void routersCloseIsLogged();
    void operatorsClosesAreLogged();
    void edgePortsAreTried_data();
    void edgePortsAreTried();
    void namedAsDesigned();
    void monitorsKeepTheDesignsPace();
    void portListNamesItsDevices();
    void sessionLogOnAFullDisk();
    void filesFolderMadeOnFirstWrite();
    void presetsReachTheWindow();
    void iconEdgesAreSmooth();
    void iconIsTheCrosspointGrid();
    void iconFileHoldsEachSize();
    void progressBarShowsNoFigure();

private:
    bool connectTo(quint16 port, QTcpSocket **peer);
    bool receive(const QByteArray &chunk);

    std::unique_ptr<QTcpServer> m_server;
};

void TestWindow::init()
{
    openWindow();
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
}

void TestWindow::cleanup()
{
    closeWindow();
    m_server.reset();
}

bool TestWindow::connectTo(quint16 port, QTcpSocket **peer)
{
    // The address as an operator may type it, spaces and all.
    if (!testsupport::connectPanel(*m_window, QStringLiteral(" 127.0.0.1 "), port)) {
        return false;
    }
    *peer = testsupport::nextPeer(*m_server);
    return *peer != nullptr;
}

// Connects to a router that sends `chunk`, and waits until the Receive box shows it.
bool TestWindow::receive(const QByteArray &chunk)
{
    QTcpSocket *peer = nullptr;
    if (!connectTo(m_server->serverPort(), &peer)) {
        return false;
    }
    peer->write(chunk);
    return QTest::qWaitFor([&] { return get<ChunkBox>("txtRX")->text() == trafficText(chunk); },
                           5000);
}

void TestWindow::boxedCaptionsFitTheirBoxes()
{
    // "Start Destination" was wider than its box, which cut it at both ends.
    int boxed = 0;
    for (const QLabel *label : m_window->findChildren<QLabel *>()) {
        if (label->frameShape() != QFrame::Box) {
            continue;
        }
        ++boxed;
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <
                     label->contentsRect().width(),
                 qPrintable(label->text()));
    }
    QVERIFY(boxed >= 6);
    // One that fits keeps the window's size.
    QCOMPARE(get<QLabel>("Label5")->font().pointSizeF(),
             get<QGroupBox>("Frame13")->font().pointSizeF());
}

void TestWindow::controlsLookAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<QColor>("text");       // invalid: the window's own
    QTest::addColumn<QColor>("background"); // invalid: none of its own
    QTest::addColumn<int>("alignment");     // 0: not a label or a text box
    QTest::addColumn<bool>("wraps");
    const QColor own;
    const int leftTop = Qt::AlignLeft | Qt::AlignTop;
    const int centredTop = Qt::AlignHCenter | Qt::AlignTop;
    QTest::newRow("status caption")
        << "Label6" << true << true << QColor(0, 255, 255) << own << centredTop << false;
    QTest::newRow("status") << "lblStat" << true << false << QColor(0, 255, 0) << own << centredTop
                            << false;
    QTest::newRow("status area") << "Picture1" << false << false << own << QColor(Qt::black) << 0
                                 << false;
    QTest::newRow("port status") << "lblPort" << false << false << QColor(0, 255, 255)
                                 << QColor(Qt::black) << centredTop << false;
    QTest::newRow("sent text") << "lblTX" << true << false << own << own << leftTop << false;
    QTest::newRow("sent codes") << "lblTXHex" << false << false << own << own << leftTop << true;
    QTest::newRow("address") << "txtIP" << false << false << own << own
                             << int(Qt::AlignHCenter | Qt::AlignVCenter) << false;
    QTest::newRow("a plain frame") << "Frame13" << false << false << own << own << 0 << false;
    QTest::newRow("a bold frame") << "Frame1" << true << false << own << own << 0 << false;
}

void TestWindow::controlsLookAsDesigned()
{
    // The status areas are coloured on black, the captions bold where the design has them, the
    // traffic's text starts at the top left and its codes wrap.
    QFETCH(QString, name);
    QFETCH(bool, bold);
    QFETCH(bool, underlined);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(int, alignment);
    QFETCH(bool, wraps);
    auto *control = m_window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().underline(), underlined);
    const QColor windowText = m_window->palette().color(QPalette::Active, QPalette::WindowText);
    QCOMPARE(control->palette().color(QPalette::Active, QPalette::WindowText),
             text.isValid() ? text : windowText);
    if (background.isValid()) {
        QVERIFY(control->autoFillBackground());
        QCOMPARE(control->palette().color(QPalette::Window), background);
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(int(label->alignment()), alignment);
        QCOMPARE(label->wordWrap(), wraps);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        QCOMPARE(int(edit->alignment()), alignment);
    }
}

void TestWindow::startUp()
{
    // At the panel's own pace, which also gives the start time before the first tick.
    closeWindow();
    openWindow({}, MonitorIntervals{});
    const QString suffix =
        QStringLiteral(" V.%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("Tarvelle Inc. (TVL) Corvane Table Download") + suffix);
    QCOMPARE(m_window->size(), QSize(559, 710));

    QVERIFY(get<QCheckBox>("chkCom(0)")->isChecked());
    QVERIFY(!get<QCheckBox>("chkCom(1)")->isChecked());
    QVERIFY(m_window->panelState().useTcp);
    QVERIFY(m_window->internals().statusTimer->isActive());
    QCOMPARE(m_window->internals().statusTimer->interval(), 500);
    QCOMPARE(m_window->internals().portTimer->interval(), 1000);
    QCOMPARE(m_window->internals().sourceTimer->interval(), 100);
    QCOMPARE(m_window->internals().destinationTimer->interval(), 100);
    QVERIFY(!m_window->internals().portTimer->isActive());
    QVERIFY(get<QGroupBox>("Frame1")->isEnabled());
    QVERIFY(!get<QGroupBox>("Frame2")->isEnabled());
    // Until the first monitor tick both buttons are usable and the router controls keep their
    // design state.
    QVERIFY(get<QPushButton>("cmdConnect")->isEnabled());
    QVERIFY(get<QPushButton>("cmdClose")->isEnabled());
    QVERIFY(get<QPushButton>("cmdTake")->isEnabled());

    QCOMPARE(get<QComboBox>("cmbPort")->currentText(), QStringLiteral("1"));
    QCOMPARE(get<QComboBox>("cmbRate")->currentText(), QStringLiteral("9600"));
    QCOMPARE(get<QComboBox>("cmbSize")->currentText(), QStringLiteral("8"));
    QCOMPARE(get<QComboBox>("cmbParity")->currentText(), QStringLiteral("None"));
    QCOMPARE(get<QComboBox>("cmbStop")->currentText(), QStringLiteral("1"));
    QCOMPARE(get<QLineEdit>("txtIP")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(get<QLineEdit>("txtPort")->text(), QStringLiteral("23"));
    for (int level = 1; level <= 8; ++level) {
        const QByteArray name = "chkLevel(" + QByteArray::number(level) + ")";
        QCOMPARE(get<QCheckBox>(name.constData())->isChecked(), level <= 3);
    }
    const QString folder = QDir::toNativeSeparators(m_dir->path()) + QDir::separator();
    QCOMPARE(m_window->panelState().sourceFile, folder + QStringLiteral("Source.txt"));
    QCOMPARE(m_window->panelState().destinationFile, folder + QStringLiteral("Destination.txt"));

    for (QLabel *label : m_window->findChildren<QLabel *>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Closed"));
    QVERIFY(!get<QPushButton>("cmdClose")->isEnabled());
}

void TestWindow::numberLists()
{
    for (const char *name :
         {"cmbSRC", "cmbDES", "cmbSrcStart", "cmbSrcEnd", "cmbDesStart", "cmbDesEnd"}) {
        auto *list = get<QComboBox>(name);
        QCOMPARE(list->count(), 1024);
        QCOMPARE(list->currentText(), QStringLiteral("0001"));
        QCOMPARE(list->itemText(9), QStringLiteral("0010"));
        QCOMPARE(list->itemText(99), QStringLiteral("0100"));
        QCOMPARE(list->itemText(999), QStringLiteral("1000"));
        QCOMPARE(list->itemText(1023), QStringLiteral("1024"));
    }
    // Lists that share items keep their own selection.
    get<QComboBox>("cmbSrcEnd")->setCurrentIndex(4);
    QCOMPARE(get<QComboBox>("cmbSrcStart")->currentIndex(), 0);

    auto *ports = get<QComboBox>("cmbPort");
    QCOMPARE(ports->count(), 72);
    QCOMPARE(ports->itemText(0), QStringLiteral("1"));
    QCOMPARE(ports->itemText(71), QStringLiteral("72"));
}

void TestWindow::listsBuildPopupsOnFirstUse()
{
    // Building eleven popups at start-up cost more than any other control.
    const QList<QComboBox *> lists = m_window->findChildren<QComboBox *>();
    QCOMPARE(lists.size(), 11);
    for (const QComboBox *list : lists) {
        QVERIFY2(list->findChildren<QAbstractItemView *>().isEmpty(),
                 qPrintable(list->objectName()));
    }
    // Opened while its list is disabled (serial settings in TCP mode), a popup is disabled with
    // it, and follows it when the list is enabled.
    auto *ports = get<QComboBox>("cmbPort");
    QVERIFY(!ports->isEnabled());
    ports->showPopup();
    TRY_VERIFY(ports->view()->isVisible());
    QVERIFY(!ports->view()->isEnabled());
    ports->hidePopup();
    QVERIFY(click("chkCom(1)"));
    QVERIFY(ports->isEnabled());
    QVERIFY(ports->view()->isEnabled());
    QCOMPARE(ports->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QVERIFY(get<QComboBox>("cmbSRC")->findChildren<QAbstractItemView *>().isEmpty());
}

void TestWindow::modeSwitch_data()
{
    QTest::addColumn<bool>("startSerial");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("tcpAfter");
    QTest::newRow("TCP, tick serial") << false << 1 << false;
    QTest::newRow("TCP, clear TCP") << false << 0 << false;
    QTest::newRow("serial, tick TCP") << true << 0 << true;
    QTest::newRow("serial, clear serial") << true << 1 << true;
}

void TestWindow::modeSwitch()
{
    QFETCH(bool, startSerial);
    QFETCH(int, clicked);
    QFETCH(bool, tcpAfter);
    if (startSerial) {
        QVERIFY(click("chkCom(1)"));
        QVERIFY(!m_window->panelState().useTcp);
    }
    const QByteArray name = "chkCom(" + QByteArray::number(clicked) + ")";
    QVERIFY(click(name.constData()));

    QCOMPARE(get<QCheckBox>("chkCom(0)")->isChecked(), tcpAfter);
    QCOMPARE(get<QCheckBox>("chkCom(1)")->isChecked(), !tcpAfter);
    QCOMPARE(m_window->panelState().useTcp, tcpAfter);
    QCOMPARE(get<QGroupBox>("Frame1")->isEnabled(), tcpAfter);
    QCOMPARE(get<QWidget>("cmdConnect")->isEnabled(), tcpAfter);
    QCOMPARE(get<QGroupBox>("Frame2")->isEnabled(), !tcpAfter);
    QCOMPARE(get<QWidget>("cmbStop")->isEnabled(), !tcpAfter);
    QCOMPARE(m_window->internals().statusTimer->isActive(), tcpAfter);
    QCOMPARE(m_window->internals().portTimer->isActive(), !tcpAfter);
    // Frame5 is never switched off.
    QVERIFY(get<QWidget>("chkCom(0)")->isEnabled());
}

void TestWindow::routerControlsFollowFrames()
{
    // Every control of the take, download and traffic frames follows the link, set or not.
    const std::vector<QWidget *> set = m_window->routerControlSet();
    QVERIFY(std::all_of(set.begin(), set.end(), [](const QWidget *widget) { return widget; }));
    QList<QWidget *> framed;
    for (const char *frame : {"frameTake", "frameDownload", "Frame3"}) {
        framed += get<QWidget>(frame);
        framed += get<QWidget>(frame)->findChildren<QWidget *>();
    }
    m_window->internals().enableRouterControls(false);
    for (const QWidget *widget : std::as_const(framed)) {
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    }
    // Not in the set, but blocked by their frames whatever their own state.
    for (const char *name : {"cmdTake", "txtRX", "lblTX", "lblTXHex", "lblRX", "lblRXHex"}) {
        QVERIFY2(!get<QWidget>(name)->isEnabled(), name);
        QVERIFY2(!get<QWidget>(name)->testAttribute(Qt::WA_ForceDisabled), name);
    }
    QVERIFY(get<QWidget>("chkCom(0)")->isEnabled());
    QVERIFY(get<QWidget>("cmdConnect")->isEnabled());

    m_window->internals().enableRouterControls(true);
    for (const QWidget *widget : set) {
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    }
    QVERIFY(get<QWidget>("cmdTake")->isEnabled());
    // Get and Clear keep their own design state (disabled) inside enabled frames.
    QVERIFY(!get<QWidget>("cmdGet")->isEnabled());
}

void TestWindow::tcpConnectedAndPeerClosed()
{
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(!get<QWidget>("cmdConnect")->isEnabled());
    QVERIFY(get<QWidget>("cmdClose")->isEnabled());
    QVERIFY(!get<QWidget>("cmdGet")->isEnabled());
    QVERIFY(!get<QWidget>("cmdClear")->isEnabled());
    QVERIFY(get<QWidget>("cmdMakeRTR")->isEnabled());

    peer->write("bye\r");
    peer->disconnectFromHost();
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Peer is closing the connection"));
    QCOMPARE(heldBytes(m_window->panelState().receiveBuffer), QByteArray("bye\r"));
    QVERIFY(get<QWidget>("cmdConnect")->isEnabled());
    QVERIFY(!get<QWidget>("cmdClose")->isEnabled());
    QVERIFY(!get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(!get<QWidget>("cmbSRC")->isEnabled());

    // Connect is the way out: it closes first and connects again.
    QTcpSocket *again = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &again));
    QVERIFY(click("cmdClose"));
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Closed"));
    QVERIFY(get<QWidget>("cmdConnect")->isEnabled());
}

void TestWindow::tcpFailedAttempts_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("connection refused") << QStringLiteral("127.0.0.1");
    QTest::newRow("host not found") << testsupport::kUnresolvableHost;
}

void TestWindow::tcpFailedAttempts()
{
    QFETCH(QString, host);
    const testsupport::RefusingPort refusing;
    QVERIFY(refusing.port() != 0);
    testsupport::WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    get<QLineEdit>("txtIP")->setText(host);
    get<QLineEdit>("txtPort")->setText(QString::number(refusing.port()));
    QVERIFY(click("cmdConnect"));
    TRY_COMPARE_WITH_TIMEOUT(get<QLabel>("lblStat")->text(), QStringLiteral("Error"), 15000);
    // The tooltip carries the reason the caption cannot, and the log has it.
    const QString reason = get<QLabel>("lblStat")->toolTip();
    QVERIFY(!reason.isEmpty());
    const QByteArray logged = log.taken();
    QVERIFY2(logged.contains("\terror\t" + reason.toUtf8() + '\n'), logged.constData());
    QVERIFY(get<QWidget>("cmdConnect")->isEnabled());
    QVERIFY(!get<QWidget>("frameTake")->isEnabled());
    QVERIFY(openMessageBoxes().isEmpty());
    // The next attempt, to a router that listens, connects as if nothing had failed.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
}

void TestWindow::unusablePortOrHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("names");
    QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << QStringLiteral("abc")
                            << QStringLiteral("TCP port");
    QTest::newRow("port above 65535")
        << QStringLiteral("127.0.0.1") << QStringLiteral("70000") << QStringLiteral("TCP port");
    QTest::newRow("port beyond 32 bits")
        << QStringLiteral("127.0.0.1") << QStringLiteral("99999999999")
        << QStringLiteral("TCP port");
    // Regression: typed markers were substituted again by the next arg().
    QTest::newRow("port text with arg markers")
        << QStringLiteral("127.0.0.1") << QStringLiteral("%1%3")
        << QStringLiteral("\"%1%3\" cannot be used: enter a number from 1 to 65535.");
    QTest::newRow("only spaces for a host")
        << QStringLiteral("   ") << QStringLiteral("23") << QStringLiteral("IP address");
    QTest::newRow("no host") << QString() << QStringLiteral("23") << QStringLiteral("IP address");
    QTest::newRow("host with a space inside")
        << QStringLiteral("my router") << QStringLiteral("23") << QStringLiteral("IP address");
}

void TestWindow::unusablePortOrHost()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, names);
    testsupport::WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    get<QLineEdit>("txtIP")->setText(host);
    get<QLineEdit>("txtPort")->setText(port);
    QVERIFY(click("cmdConnect"));
    TRY_COMPARE(openMessageBoxes().size(), 1);
    QMessageBox *box = openMessageBoxes().constFirst();
    QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
    QVERIFY2(box->text().contains(names), qPrintable(box->text()));
    // What was typed is shown as typed, never as markup.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Closed"));
    QVERIFY(!m_server->hasPendingConnections());
    // The box's text is logged.
    const QByteArray told = box->text().toUtf8();
    QVERIFY(log.taken().contains("\tmessage\t" + told + '\n'));
    // A box answered is gone, not kept hidden for the rest of the shift.
    const QPointer<QMessageBox> answered(box);
    closeMessageBoxes();
    TRY_VERIFY(answered.isNull());
}

void TestWindow::receivedChunksAndRawBytes()
{
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    peer->write("AB");
    TRY_COMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("AB"));
    peer->write("CD");
    TRY_COMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("CD"));
    QCOMPARE(get<QLabel>("lblRXHex")->text(), QStringLiteral("43  44  "));
    QCOMPARE(get<ChunkBox>("txtRX")->text(), QStringLiteral("CD"));
    QCOMPARE(heldBytes(m_window->panelState().receiveBuffer), QByteArray("ABCD"));

    const QByteArray raw("<b>x</b>\0\xff", 10);
    peer->write(raw);
    TRY_COMPARE(get<QLabel>("lblRXHex")->text(),
                QStringLiteral("3C  62  3E  78  3C  2F  62  3E  0  FF  "));
    QCOMPARE(get<QLabel>("lblRX")->text(), QString::fromLatin1(raw));
    QCOMPARE(get<QLabel>("lblRX")->text().size(), 10);
    QCOMPARE(heldBytes(m_window->panelState().receiveBuffer), QByteArray("ABCD") + raw);
    // Bytes 0x80 to 0x9F show as the Windows-1252 characters, one a byte, beside their codes.
    peer->write("\x80 \x92");
    TRY_COMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("\u20AC \u2019"));
    QCOMPARE(get<ChunkBox>("txtRX")->text(), QStringLiteral("\u20AC \u2019"));
    QCOMPARE(get<QLabel>("lblRXHex")->text(), QStringLiteral("80  20  92  "));
    // Receiving leaves the Transmit area alone.
    QVERIFY(get<QLabel>("lblTX")->text().isEmpty());
}

void TestWindow::largeChunkShownWhole()
{
    // The text box holds the whole chunk (it showed only its first 512 bytes); the label shows
    // what fits and is read out whole.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    QByteArray chunk;
    for (int i = 0; chunk.size() < 3000; ++i) {
        chunk += "Camera " + QByteArray::number(i) + ' ';
    }
    peer->write(chunk);
    TRY_COMPARE(m_window->panelState().receiveBuffer.size(), chunk.size());
    TRY_COMPARE(get<ChunkBox>("txtRX")->text(), QString::fromLatin1(chunk));
    QVERIFY(chunk.startsWith(get<QLabel>("lblRX")->text().toLatin1()));
    // The whole chunk is read out from when a screen reader starts listening; while none does,
    // nothing is built for one.
    QVERIFY(get<QLabel>("lblRX")->accessibleName().isEmpty());
    QAccessible::setActive(true);
    const auto stopListening = qScopeGuard([] { QAccessible::setActive(false); });
    QCOMPARE(get<QLabel>("lblRX")->accessibleName(), QString::fromLatin1(chunk));
    // Regression: the hex label was read out cut at 512 codes.
    QCOMPARE(get<QLabel>("lblRXHex")->accessibleName(), QString::fromLatin1(hexDump(chunk)));
    // The box lays out only what it shows, but a screen reader gets the whole chunk.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(get<ChunkBox>("txtRX"));
    QCOMPARE(box->text(QAccessible::Value), QString::fromLatin1(chunk));
    QVERIFY(box->textInterface());
    QCOMPARE(box->textInterface()->characterCount(), chunk.size());
    QCOMPARE(box->textInterface()->text(0, 8), QStringLiteral("Camera 0"));
    // While it listens, each new chunk is read out whole.
    const QByteArray next = chunk.right(2000);
    peer->write(next);
    TRY_COMPARE(get<QLabel>("lblRX")->accessibleName(), QString::fromLatin1(next));
    QCOMPARE(get<QLabel>("lblRXHex")->accessibleName(), QString::fromLatin1(hexDump(next)));
    // A download start blanks the labels, and what they are read out as.
    QVERIFY(click("cmdSrcDownload"));
    QVERIFY(get<QLabel>("lblRX")->text().isEmpty());
    QVERIFY(get<QLabel>("lblRX")->accessibleName().isEmpty());
    QVERIFY(get<QLabel>("lblRXHex")->accessibleName().isEmpty());
    // A screen reader that starts listening after that hears no chunk of before it.
    QAccessible::setActive(false);
    QAccessible::setActive(true);
    QVERIFY(get<QLabel>("lblRX")->accessibleName().isEmpty());
    QVERIFY(get<QLabel>("lblRXHex")->accessibleName().isEmpty());
}

void TestWindow::labelsShowWhatTheWholeChunkShows_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QByteArray names;
    for (int i = 0; names.size() < 3000; ++i) {
        names += "Camera " + QByteArray::number(i) + ' ';
    }
    QTest::newRow("one long line") << names;
    QByteArray lines;
    for (int i = 0; lines.size() < 600; ++i) {
        lines += QByteArray(i % 90, char('a' + i % 26)) + '\n';
    }
    QTest::newRow("lines of every length") << lines;
    QByteArray everyByte;
    for (int i = 0; i < 1200; ++i) {
        everyByte += char((i * 97) % 256);
    }
    QTest::newRow("every byte value") << everyByte;
    QTest::newRow("invisible characters first")
        << QByteArray(200, '\xAD') + QByteArray(100, '\t') + QByteArray(300, 'W') + "end";
    QTest::newRow("short codes") << QByteArray(700, '\r');
    // Regression: only the first 512 bytes were shown, so the line after a long one vanished.
    QTest::newRow("long first line") << QByteArray(600, 'x') + "\r\ntail";
    QTest::newRow("fits") << QByteArray("SRC 12");
}

void TestWindow::labelsShowWhatTheWholeChunkShows()
{
    // Each label and the box are given only what their areas show of a long chunk, which must
    // look exactly as the whole chunk would.
    QFETCH(QByteArray, chunk);
    QVERIFY(receive(chunk));
    auto *text = get<QLabel>("lblRX");
    auto *hex = get<QLabel>("lblRXHex");
    const QImage textShown = text->grab().toImage();
    const QImage hexShown = hex->grab().toImage();
    text->setText(trafficText(chunk));
    hex->setText(QString::fromLatin1(hexDump(chunk)));
    QCOMPARE(textShown, text->grab().toImage());
    QCOMPARE(hexShown, hex->grab().toImage());
}

void TestWindow::labelsDrawFromTheTop_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::newRow("one row") << QByteArray("OK\r\n");
    QByteArray names;
    for (int i = 0; names.size() < 400; ++i) {
        names += "Camera " + QByteArray::number(i) + "\r\n";
    }
    QTest::newRow("more rows than fit") << names;
}

void TestWindow::labelsDrawFromTheTop()
{
    // Regression: labels drew their text centred in their height, so a long dump lost the top of
    // its first row, the start of the reply. Each is drawn as the design draws a label: from the
    // top, wrapped where it wraps, cut at the bottom.
    QFETCH(QByteArray, chunk);
    QVERIFY(receive(chunk));
    for (const char *name : {"lblRX", "lblRXHex"}) {
        auto *label = get<QLabel>(name);
        const QString whole = label == get<QLabel>("lblRX") ? trafficText(chunk)
                                                            : QString::fromLatin1(hexDump(chunk));
        QImage drawn(label->size() * label->devicePixelRatio(),
                     QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(label->devicePixelRatio());
        drawn.fill(label->palette().color(QPalette::Window));
        QPainter painter(&drawn);
        painter.setFont(label->font());
        painter.setPen(label->palette().color(QPalette::WindowText));
        painter.drawText(label->contentsRect(),
                         Qt::AlignLeft | Qt::AlignTop |
                             (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine * 0),
                         whole);
        painter.end();
        QCOMPARE(label->grab().toImage().convertToFormat(drawn.format()), drawn);
    }
}

void TestWindow::labelsLookTheSameWhenSelectable_data()
{
    labelsShowWhatTheWholeChunkShows_data();
    QTest::newRow("tabs") << QByteArray("SRC\t12\t\tDST\t3\r\n\tnext");
    QTest::newRow("lone CRs") << QByteArray("one\rtwo\r\rthree\n\rfour");
}

void TestWindow::labelsLookTheSameWhenSelectable()
{
    // A traffic label is selectable only while the pointer is over it or it has the keyboard, and
    // draws its text itself the rest of the time: the same picture either way, so that nothing
    // moves when the pointer comes.
    QFETCH(QByteArray, chunk);
    QVERIFY(receive(chunk));
    for (const char *name : {"lblRX", "lblRXHex"}) {
        auto *label = get<toolkit::SelectableLabel>(name);
        QVERIFY(!label->selectable());
        const QImage drawn = label->grab().toImage();
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), label->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(label, &enter);
        QVERIFY(label->selectable());
        QCOMPARE(label->grab().toImage(), drawn);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QVERIFY(!label->selectable());
    }
}

void TestWindow::trafficUpdatesRepaintOnlyTheAreas()
{
    // Each update of the traffic areas used to repaint the frames beneath them and the buttons
    // beside them too, which cost more than the areas themselves.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } area, frames;
    get<QLabel>("lblRX")->installEventFilter(&area);
    for (const char *frame : {"Frame3", "Frame18"}) {
        get<QGroupBox>(frame)->installEventFilter(&frames);
    }
    // Clear and Get overlap the hex label's last row; each repaint of theirs cost as much again.
    for (const char *button : {"cmdClear", "cmdGet"}) {
        get<QWidget>(button)->installEventFilter(&frames);
    }
    m_window->installEventFilter(&frames);
    m_window->repaint(); // what the connection changed is painted now, before counting
    area.paints = 0;
    frames.paints = 0;
    peer->write("Camera 1\r\n");
    TRY_VERIFY(area.paints > 0);
    QCOMPARE(frames.paints, 0);
}

void TestWindow::trafficLabelsShowTheWindowBehindThem()
{
    // A traffic label paints its background itself, so that a new text repaints the label alone:
    // in the colour the window paints behind it, also where a desktop's palette gives buttons'
    // faces another colour than windows.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Window).darker(120));
    m_window->setPalette(palette);
    QWidget *form = get<QWidget>("Frame3")->parentWidget();
    for (const char *name : {"lblTX", "lblTXHex", "lblRX", "lblRXHex"}) {
        auto *label = get<QLabel>(name);
        QVERIFY(label->text().isEmpty());
        const QRect at(label->mapTo(form, QPoint()), label->size());
        const QImage shown = form->grab(at).toImage();
        label->hide();
        const QImage behind = form->grab(at).toImage();
        label->show();
        QCOMPARE(shown, behind);
    }
}

// What the screen shows of a widget: the window's backing store as last painted, where it is an
// image (it is on every platform the tests run on).
static QImage onScreen(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QPaintDevice *device = window->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image) {
        return {};
    }
    const auto *store = static_cast<const QImage *>(device);
    const qreal ratio = store->devicePixelRatio();
    const QRect at(widget->mapTo(window, QPoint()) * ratio, widget->size() * ratio);
    QImage part = store->copy(at).convertToFormat(QImage::Format_RGB32);
    part.setDevicePixelRatio(ratio);
    return part;
}

void TestWindow::trafficAreasShowWhatTheyPaint()
{
    // A new chunk repaints the traffic areas in part (the Receive box its text alone): after each
    // one the screen must show what painting the frame afresh gives, nothing left of the last.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QWidget *frame = get<QWidget>("Frame18");
    QWidget *form = get<QWidget>("Frame3")->parentWidget();
    const QRect at(frame->mapTo(form, QPoint()), frame->size());
    const auto painted = [&] {
        return form->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
    };
    if (onScreen(frame).isNull()) {
        QSKIP("this platform's backing store is no image to read");
    }
    // Longer than every area, then short ones, with a glyph whose ink stands out to the left.
    const QByteArrayList chunks = {QByteArray(3000, 'W') + "\r\n" + QByteArray(300, '@'), "j",
                                   "Camera 1\r\n", QByteArray("\x01\x02 f", 4), "jW"};
    for (const QByteArray &chunk : chunks) {
        peer->write(chunk);
        TRY_COMPARE(get<ChunkBox>("txtRX")->text(), trafficText(chunk));
        TRY_COMPARE(onScreen(frame), painted());
    }
}

void TestWindow::trafficShownCharacterForCharacter()
{
    // Each byte a router sent shows as a character of its own: no ligature joins "f" and "i".
    for (const char *name : {"lblTX", "lblTXHex", "lblRX", "lblRXHex", "txtRX"}) {
        QTextLayout layout(QStringLiteral("fi ffl fj"), get<QWidget>(name)->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            glyphs += run.glyphIndexes().size();
        }
        QCOMPARE(glyphs, 9);
    }
}

void TestWindow::nextChunkShownAfterALongOne()
{
    // Regression: after a chunk of n characters the next update waited n / 25 ms, so a chunk
    // after a 65 535-byte one showed 2.6 s late. A second is far more than a loaded machine adds.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    const QByteArray longChunk(65535, 'L');
    peer->write(longChunk);
    TRY_COMPARE(m_window->panelState().receiveBuffer.size(), longChunk.size());
    TRY_COMPARE(get<ChunkBox>("txtRX")->text().size(), longChunk.size());
    peer->write("next");
    TRY_COMPARE_WITH_TIMEOUT(get<ChunkBox>("txtRX")->text(), QStringLiteral("next"), 1000);
    QCOMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("next"));
}

void TestWindow::chunkDueAtClearReachesTheBox()
{
    // Regression: a chunk that came just before a download start (due within the update
    // interval) never reached the text box: the start dropped it with the labels.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    peer->write("first");
    TRY_COMPARE(get<ChunkBox>("txtRX")->text(), QStringLiteral("first"));
    peer->write("newest");
    TRY_COMPARE(m_window->panelState().receiveBuffer.size(), 11);
    QVERIFY(click("cmdSrcDownload"));
    QCOMPARE(get<ChunkBox>("txtRX")->text(), QStringLiteral("newest"));
    QVERIFY(get<QLabel>("lblRX")->text().isEmpty());
}

void TestWindow::tricklingRouterShownAtScreenRate()
{
    // A router sending a byte every few milliseconds: the Receive area is updated at most at a
    // screen's rate, and ends showing the last chunk, as it would without the limit.
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> updates;
    connect(get<ChunkBox>("txtRX"), &ChunkBox::chunkChanged, this,
            [&] { updates.append(clock.elapsed()); });
    QTimer trickle;
    char next = 'a';
    connect(&trickle, &QTimer::timeout, this, [&] {
        peer->write(QByteArray(1, next));
        peer->flush();
        if (++next > 'z') {
            trickle.stop();
        }
    });
    trickle.start(3);
    TRY_VERIFY(!trickle.isActive());
    TRY_COMPARE(heldBytes(m_window->panelState().receiveBuffer),
                QByteArray("abcdefghijklmnopqrstuvwxyz"));
    TRY_COMPARE(get<ChunkBox>("txtRX")->text(), QStringLiteral("z"));
    QCOMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("z"));
    QCOMPARE(get<QLabel>("lblRXHex")->text(), QStringLiteral("7A  "));
    // However the bytes came together, no two updates came closer than the 40 ms interval (a
    // loaded machine only spaces them further; 35 ms allows for the clocks' rounding).
    for (qsizetype i = 1; i < updates.size(); ++i) {
        QVERIFY2(
            updates[i] - updates[i - 1] >= 35,
            qPrintable(QStringLiteral("updates %1 ms apart").arg(updates[i] - updates[i - 1])));
    }
}

void TestWindow::takeOverTcp()
{
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    get<QComboBox>("cmbSRC")->setCurrentIndex(4);
    get<QComboBox>("cmbDES")->setCurrentIndex(9);
    QVERIFY(click("cmdTake"));
    TRY_COMPARE(peer->bytesAvailable(), 10);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB10,5\r"));
    QCOMPARE(get<QLabel>("lblTX")->text(), QStringLiteral(".SVAB10,5\r"));
    QCOMPARE(get<QLabel>("lblTXHex")->text(),
             QStringLiteral("2E  53  56  41  42  31  30  2C  35  D  "));
    // Each ticked level has its letter, the last as well.
    for (int level = 1; level <= 8; ++level) {
        const QByteArray name = "chkLevel(" + QByteArray::number(level) + ")";
        get<QCheckBox>(name.constData())->setChecked(level == 2 || level == 8);
    }
    QVERIFY(click("cmdTake"));
    TRY_COMPARE(peer->bytesAvailable(), 9);
    QCOMPARE(peer->readAll(), QByteArray(".SAG10,5\r"));
}

void TestWindow::takeFollowsTheLinkOfItsMode()
{
    // The serial monitor greys Take while its port is closed; back in TCP mode, connected, the
    // take goes out again.
    QVERIFY(click("chkCom(1)"));
    TRY_VERIFY(!get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(click("chkCom(0)"));
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(click("cmdTake"));
    TRY_COMPARE(peer->bytesAvailable(), 9);
}

void TestWindow::formPaintedAsDesigned()
{
    // Dark grey around the frames, where no control stands.
    const QImage shown = m_window->grab().toImage();
    QCOMPARE(shown.pixelColor(1, 1), kWindowColour);
}

void TestWindow::refusedSendIsNotShown()
{
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(click("cmdTake"));
    TRY_COMPARE(peer->bytesAvailable(), 9);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB1,1\r"));

    // In serial mode the closed port refuses the take; the Take button stays usable until the
    // serial monitor's first tick.
    QVERIFY(click("chkCom(1)"));
    get<QComboBox>("cmbDES")->setCurrentIndex(1);
    QVERIFY(click("cmdTake"));
    QVERIFY(click("cmdTake"));
    QCOMPARE(get<QLabel>("lblTX")->text(), QStringLiteral(".SVAB1,1\r"));
    QCOMPARE(openMessageBoxes().size(), 1);
    QCOMPARE(openMessageBoxes().constFirst()->windowTitle(), QStringLiteral("Error"));
    QVERIFY(openMessageBoxes().constFirst()->text().contains(QStringLiteral("could not be sent")));
    // The box does not hold up the monitor.
    TRY_COMPARE(get<QLabel>("lblPort")->text(), QStringLiteral("Closed"));
    QVERIFY(!get<QWidget>("cmdTake")->isEnabled());
    QCOMPARE(openMessageBoxes().size(), 1);
}

void TestWindow::modeSwitchKeepsConnection()
{
    testsupport::WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    QVERIFY(click("chkCom(1)"));
    peer->write("still here");
    TRY_COMPARE(heldBytes(m_window->panelState().receiveBuffer), QByteArray("still here"));
    QCOMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("still here"));
    QVERIFY(click("chkCom(0)"));
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Connected"));
    QCOMPARE(peer->state(), QAbstractSocket::ConnectedState);
    // Regression: the chunk was logged as the serial port's, the mode chosen when it came.
    const QByteArray link = "\ttcp 127.0.0.1:" + QByteArray::number(m_server->serverPort());
    const QByteArray logged = log.taken();
    QVERIFY2(logged.contains(link + "\treceived\tstill here\t"), logged.constData());
}

void TestWindow::routersCloseIsLogged()
{
    testsupport::WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    QSignalSpy ended(m_window->internals().tcp, &TcpControl::ended);
    peer->disconnectFromHost();
    QVERIFY(ended.wait());
    const QByteArray link = "\ttcp 127.0.0.1:" + QByteArray::number(m_server->serverPort());
    const QByteArray logged = log.taken();
    QVERIFY2(logged.contains(link + "\tclosed\tby the router\n"), logged.constData());
}

void TestWindow::operatorsClosesAreLogged()
{
    // A close of a link that is up is logged, and only that: a Connect after it closes nothing.
    testsupport::WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    for (int round = 0; round < 2; ++round) {
        QTcpSocket *peer = nullptr;
        QVERIFY(connectTo(m_server->serverPort(), &peer));
        QVERIFY(click("cmdClose"));
        TRY_VERIFY(get<QWidget>("cmdConnect")->isEnabled());
    }
    QCOMPARE(log.events(), (QByteArrayList{"connecting", "connected", "closed by the operator",
                                           "connecting", "connected", "closed by the operator"}));
}

void TestWindow::edgePortsAreTried_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("the lowest") << QStringLiteral("1");
    QTest::newRow("the highest") << QStringLiteral("65535");
}

void TestWindow::edgePortsAreTried()
{
    // The ends of the range are ports like any other: the panel tries them.
    QFETCH(QString, port);
    get<QLineEdit>("txtPort")->setText(port);
    QVERIFY(click("cmdConnect"));
    // An attempt is under way or over, and nothing refused the port.
    QVERIFY(m_window->internals().tcp->state() != TcpState::Closed);
    testsupport::runDueEvents();
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestWindow::monitorsKeepTheDesignsPace()
{
    // A window made as the program makes it, with no pace given: the design's, to the millisecond.
    frmRTR window(m_dir->path());
    const frmRTR::Internals parts = window.internals();
    const std::pair<QTimer *, int> paces[] = {{parts.statusTimer, 500},
                                              {parts.portTimer, 1000},
                                              {parts.sourceTimer, 100},
                                              {parts.destinationTimer, 100}};
    for (const auto &[timer, interval] : paces) {
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    }
    QVERIFY(parts.statusTimer->isActive());
}

void TestWindow::namedAsDesigned()
{
    // Scripts and the design find the window's parts by these names; the window has its icon.
    QCOMPARE(m_window->objectName(), QStringLiteral("frmRTR"));
    for (const char *name : {"ws", "Comm", "timeStat", "timePort", "timeSrc", "timeDes"}) {
        QVERIFY2(m_window->findChild<QObject *>(QLatin1String(name)), name);
    }
    QVERIFY(!m_window->windowIcon().isNull());
    QVERIFY(m_window->windowIcon().availableSizes().contains(QSize(32, 32)));
}

void TestWindow::portListNamesItsDevices()
{
    // Each number in the port list, and the list itself when the pointer rests on it, names the
    // device it opens.
    SerialControl *serial = m_window->internals().serial;
    auto *ports = get<QComboBox>("cmbPort");
    QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), serial->deviceName(1));
    QCOMPARE(ports->itemData(ports->count() - 1, Qt::ToolTipRole).toString(),
             serial->deviceName(ports->count()));
    ports->setCurrentIndex(2);
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), ports->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ports, &hover);
    QCOMPARE(QToolTip::text(), serial->deviceName(3));
    QToolTip::hideText();
}

void TestWindow::sessionLogOnAFullDisk()
{
    // A log that cannot be written any more: one box with the reason, and the panel goes on.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("small")));
    testsupport::TestDisk disk(m_dir->filePath(QStringLiteral("small")),
                               testsupport::TestDisk::Kind::Small);
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    QString why;
    const QString path = QDir(disk.path()).filePath(QStringLiteral("session.log"));
    std::unique_ptr<SessionLog> log = SessionLog::open(path, &why);
    QVERIFY2(log, qPrintable(why));
    m_window->setSessionLog(log.get());
    QTcpSocket *peer = nullptr;
    QVERIFY(connectTo(m_server->serverPort(), &peer));
    // Each chunk is a line of more than 32 KiB: the third cannot fit on the 64 KiB disk.
    for (int i = 0; i < 4; ++i) {
        peer->write(QByteArray(8192, char('a' + i)));
        TRY_COMPARE(m_window->panelState().receiveBuffer.size(), (i + 1) * 8192);
    }
    TRY_COMPARE(openMessageBoxes().size(), 1);
    QCOMPARE(openMessageBoxes().constFirst()->text(),
             QStringLiteral("The session log \"%1\" could not be written: %2. Nothing more is "
                            "logged.")
                 .arg(path, testsupport::diskFullReason()));
    closeMessageBoxes();
    peer->write("still here");
    TRY_COMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("still here"));
    testsupport::runDueEvents(); // a second box would be on its way by now
    QVERIFY(openMessageBoxes().isEmpty());
    m_window->setSessionLog(nullptr);
}

void TestWindow::filesFolderMadeOnFirstWrite()
{
    // A panel whose files folder does not exist yet says where its files go and makes the
    // folder on the first write.
    const QString folder = m_dir->filePath(QStringLiteral("Documents/Router Panel"));
    m_window.reset();
    openWindow(folder);
    const QString source =
        QDir::toNativeSeparators(folder) + QDir::separator() + QStringLiteral("Source.txt");
    QCOMPARE(get<QPushButton>("cmdSrcDownload")->toolTip(), source);
    QCOMPARE(get<QPushButton>("cmdDesDownload")->toolTip(), QDir::toNativeSeparators(folder) +
                                                                QDir::separator() +
                                                                QStringLiteral("Destination.txt"));
    QVERIFY(get<QPushButton>("cmdMakeRTR")
                ->toolTip()
                .contains(QDir::toNativeSeparators(folder) + QDir::separator() +
                          QStringLiteral("RT-IN1.LST")));
    QVERIFY(!QDir(folder).exists());
    testsupport::FakeRouter router;
    QVERIFY(testsupport::connectPanel(*m_window, QStringLiteral("127.0.0.1"), router.port()));
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY_WITH_TIMEOUT(testsupport::downloadsDone(*m_window), 10000);
    QCOMPARE(testsupport::fileBytes(source), QByteArray("Source 1\r\n"));
}

void TestWindow::presetsReachTheWindow()
{
    CommandLine line;
    line.host = QStringLiteral("10.1.2.3");
    line.port = 5023;
    line.serialPort = 52;
    m_window->applyCommandLine(line);
    QCOMPARE(get<QLineEdit>("txtIP")->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(get<QLineEdit>("txtPort")->text(), QStringLiteral("5023"));
    QCOMPARE(get<QComboBox>("cmbPort")->currentText(), QStringLiteral("52"));
}

void TestWindow::iconEdgesAreSmooth()
{
    // The window's, the menu's and the installer's icon: its rounded corners and lines are drawn
    // smoothly, with pixels between the colours, not in steps.
    for (int size : {16, 32, 256}) {
        const QImage icon = iconImage(size);
        QSet<int> alphas;
        for (int x = 0; x < size / 4; ++x) {
            alphas.insert(qAlpha(icon.pixel(x, x)));
        }
        QVERIFY2(std::any_of(alphas.begin(), alphas.end(), [](int a) { return a > 0 && a < 255; }),
                 qPrintable(QString::number(size)));
    }
}

void TestWindow::iconIsTheCrosspointGrid()
{
    // On a 32-unit square: a dark face with a black edge and clear corners, four cyan lines each
    // way, a green crosspoint lit in each row; the same at twice the size.
    for (const int scale : {1, 2}) {
        const QImage icon = iconImage(32 * scale);
        const auto at = [&](double x, double y) {
            return icon.pixelColor(int(x * scale), int(y * scale));
        };
        QCOMPARE(at(0, 0).alpha(), 0);
        QCOMPARE(at(10, 10), kWindowColour);
        QCOMPARE(at(10, 30), kWindowColour); // no fifth line
        for (const QPointF edge :
             {QPointF(0, 16), QPointF(31, 16), QPointF(16, 0), QPointF(16, 31)}) {
            QVERIFY(at(edge.x(), edge.y()).value() < kWindowColour.value());
        }
        for (const double line : {7.0, 13.0, 19.0, 25.0}) {
            const QColor across = at(10, line);
            const QColor down = at(line, 10);
            QVERIFY2(across.blue() > 128 && across.red() < 64, qPrintable(across.name()));
            QVERIFY2(down.blue() > 128 && down.red() < 64, qPrintable(down.name()));
        }
        const QPointF lit[] = {{19, 7}, {7, 13}, {25, 19}, {13, 25}};
        for (const QPointF &dot : lit) {
            const QColor shown = at(dot.x(), dot.y());
            QVERIFY2(shown.green() > 200 && shown.blue() < 64, qPrintable(shown.name()));
        }
        QVERIFY(at(7, 7).blue() > 128); // a crosspoint not lit
    }
    const QByteArray svg = iconSvg();
    QVERIFY(svg.contains("width=\"31\" height=\"31\""));
    QCOMPARE(svg.count("<line "), 8);
    QCOMPARE(svg.count("<circle "), 4);
}

void TestWindow::iconFileHoldsEachSize()
{
    // A Windows icon file: a directory of its images, each a PNG of its size (256 written as 0).
    const QList<int> sizes{16, 256};
    const QByteArray ico = iconIco(sizes);
    const auto read16 = [&ico](qsizetype at) {
        return int(quint8(ico[at])) | int(quint8(ico[at + 1])) << 8;
    };
    const auto read32 = [&](qsizetype at) { return read16(at) | read16(at + 2) << 16; };
    QCOMPARE(read16(0), 0);
    QCOMPARE(read16(2), 1);
    QCOMPARE(read16(4), 2);
    qsizetype next = 6 + 16 * sizes.size();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const qsizetype entry = 6 + 16 * i;
        QCOMPARE(int(quint8(ico[entry])), sizes[i] % 256);
        QCOMPARE(int(quint8(ico[entry + 1])), sizes[i] % 256);
        QCOMPARE(read16(entry + 4), 1);
        QCOMPARE(read16(entry + 6), 32);
        const int length = read32(entry + 8);
        QCOMPARE(read32(entry + 12), next);
        const QImage image = QImage::fromData(ico.mid(next, length), "PNG");
        QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
        next += length;
    }
    QCOMPARE(next, ico.size());
}

void TestWindow::progressBarShowsNoFigure()
{
    // The design's bar shows no percentage: before Make it is an empty groove, not "0%".
    auto *bar = get<QProgressBar>("progBar");
    QCOMPARE(bar->value(), 0);
    const QImage shown = bar->grab().toImage();
    const QRect inside = QRect(QPoint(0, 0), shown.size()).adjusted(3, 3, -3, -3);
    const QRgb face = shown.pixel(inside.topLeft());
    int other = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            other += shown.pixel(x, y) != face;
        }
    }
    QCOMPARE(other, 0);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
