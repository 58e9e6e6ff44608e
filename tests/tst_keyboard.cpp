// The window under an operator's keyboard and mouse: real key and wheel events through the
// window, focus after the link changes, and boxes that must not take the keyboard.
#include "app/chunkbox.h"
#include "app/frmrtr.h"
#include "links/tcpcontrol.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

using testsupport::openMessageBoxes;
using testsupport::PanelTest;

class TestKeyboard : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void repeatedSpaceAfterConnectKeepsTheMode();
    void focusStaysAfterCloseAndADroppedLink();
    void wheelChangesOnlyAFocusedList();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void typedDigitsPickTheirNumber_data();
    void typedDigitsPickTheirNumber();
    void typingAfterAPauseStartsAnew();
    void trafficLabelsSelectAndCopy();
    void focusIsShown_data();
    void focusIsShown();
    void downloadByKeyLeavesNoButtonFocused_data();
    void downloadByKeyLeavesNoButtonFocused();
    void ownClickBoxesAreModal();
    void returnClosesAReportAndSendsNothing();
    void unaskedBoxLeavesTheKeyboard();

private:
    // Connects over TCP by pressing Space on Connect, as an operator does.
    QTcpSocket *connectBySpace();
    // A key pressed and released in the window, reaching whatever has its keyboard focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    QWidget *focused() const { return m_window->focusWidget(); }

    std::unique_ptr<QTcpServer> m_server;
};

void TestKeyboard::init()
{
    openWindow();
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestKeyboard::cleanup()
{
    closeWindow();
    m_server.reset();
}

void TestKeyboard::key(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(m_window->windowHandle(), key, modifiers);
}

QTcpSocket *TestKeyboard::connectBySpace()
{
    get<QLineEdit>("txtPort")->setText(QString::number(m_server->serverPort()));
    get<QWidget>("cmdConnect")->setFocus(Qt::TabFocusReason);
    QSignalSpy connected(m_window->internals().tcp, &TcpControl::connected);
    key(Qt::Key_Space);
    QTcpSocket *peer = testsupport::nextPeer(*m_server);
    auto *status = get<QLabel>("lblStat");
    // The caption is waited for only once the link itself is up, so it cannot be an old one.
    if (!peer || (connected.isEmpty() && !connected.wait()) ||
        !QTest::qWaitFor([status] { return status->text() == QStringLiteral("Connected"); })) {
        return nullptr;
    }
    return peer;
}

void TestKeyboard::repeatedSpaceAfterConnectKeepsTheMode()
{
    // Connect went grey under the focus, which fell to "Connect Via TCP": a second Space ticked
    // the serial box and switched the link off the router controls.
    QVERIFY(connectBySpace());
    QCOMPARE(focused(), get<QWidget>("txtRX"));
    key(Qt::Key_Space);
    key(Qt::Key_Space);
    QVERIFY(get<QCheckBox>("chkCom(0)")->isChecked());
    QVERIFY(m_window->panelState().useTcp);
    QCOMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Connected"));
}

void TestKeyboard::focusStaysAfterCloseAndADroppedLink()
{
    // Close: no control had the focus, so Space did nothing and Tab started from the top. Now
    // the next Space connects again.
    QTcpSocket *peer = connectBySpace();
    QVERIFY(peer);
    get<QWidget>("cmdClose")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    TRY_VERIFY(!get<QWidget>("cmdClose")->isEnabled());
    QCOMPARE(focused(), get<QWidget>("cmdConnect"));
    QVERIFY(get<QCheckBox>("chkCom(0)")->isChecked());

    // A dropped link took the focus from Source or Take to the address box, and the digits the
    // operator typed on landed in it ("127.0.0.1940648196").
    for (const char *name : {"cmdTake", "cmbSRC"}) {
        peer = connectBySpace();
        QVERIFY(peer);
        get<QWidget>(name)->setFocus(Qt::TabFocusReason);
        peer->disconnectFromHost();
        TRY_VERIFY(!get<QWidget>(name)->isEnabled());
        QCOMPARE(focused(), get<QWidget>("cmdConnect"));
        for (const Qt::Key digit : {Qt::Key_9, Qt::Key_4, Qt::Key_0}) {
            key(digit);
        }
        QCOMPARE(get<QLineEdit>("txtIP")->text(), QStringLiteral("127.0.0.1"));
    }
}

void TestKeyboard::wheelChangesOnlyAFocusedList()
{
    // Three notches over the Source list as the pointer passed moved 0001 to 0004.
    auto *list = get<QComboBox>("cmbSRC");
    bool passedOn = true; // to the form, which scrolls
    auto turn = [list, &passedOn](int notches) {
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        for (int notch = 0; notch < notches; ++notch) {
            QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QApplication::sendEvent(list, &wheel);
            passedOn = passedOn && !wheel.isAccepted();
        }
    };
    QCOMPARE(list->focusPolicy(), Qt::StrongFocus); // a wheel does not focus it
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    turn(3);
    QVERIFY(passedOn);
    QCOMPARE(list->currentText(), QStringLiteral("0001"));
    QCOMPARE(focused(), get<QWidget>("cmdTake"));

    list->setFocus(Qt::TabFocusReason);
    turn(3);
    QCOMPARE(list->currentText(), QStringLiteral("0004"));
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTcpSocket *peer = connectBySpace();
    QVERIFY(peer);
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    this->key(key, modifiers);
    TRY_COMPARE(peer->bytesAvailable(), 9);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB1,1\r"));

    // A key held down repeats its press: the take goes once.
    QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
    QApplication::sendEvent(get<QWidget>("cmdTake"), &repeat);
    // Not for the check boxes: Enter leaves a level as it is.
    auto *level = get<QCheckBox>("chkLevel(4)");
    level->setFocus(Qt::TabFocusReason);
    this->key(key, modifiers);
    QVERIFY(!level->isChecked());
    // The next take shows that the repeat sent nothing before it.
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    this->key(key, modifiers);
    TRY_COMPARE(peer->bytesAvailable(), 9);
}

void TestKeyboard::typedDigitsPickTheirNumber_data()
{
    // "5" stayed put and "123" went to 1000: the list looked for an item starting with them.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<bool>("open"); // typed into the open list, then Enter
    QTest::newRow("one digit") << QStringLiteral("cmbSRC") << QStringLiteral("5")
                               << QStringLiteral("0005") << false;
    QTest::newRow("three digits") << QStringLiteral("cmbDES") << QStringLiteral("123")
                                  << QStringLiteral("0123") << false;
    QTest::newRow("four digits") << QStringLiteral("cmbSrcEnd") << QStringLiteral("0123")
                                 << QStringLiteral("0123") << false;
    QTest::newRow("past the last: what it showed before")
        << QStringLiteral("cmbDesStart") << QStringLiteral("1030") << QStringLiteral("0001")
        << false;
    QTest::newRow("nine") << QStringLiteral("cmbSRC") << QStringLiteral("9")
                          << QStringLiteral("0009") << false;
    QTest::newRow("a letter is no digit")
        << QStringLiteral("cmbSRC") << QStringLiteral("x") << QStringLiteral("0001") << false;
    QTest::newRow("far past the last")
        << QStringLiteral("cmbSRC") << QStringLiteral("12345") << QStringLiteral("0001") << false;
    // In the open list the old value stayed.
    QTest::newRow("open: two digits")
        << QStringLiteral("cmbSRC") << QStringLiteral("77") << QStringLiteral("0077") << true;
    // The open list's own search went to the first item beginning with the digit, "1000".
    QTest::newRow("open: one") << QStringLiteral("cmbDES") << QStringLiteral("1")
                               << QStringLiteral("0001") << true;
    QTest::newRow("open: past the last")
        << QStringLiteral("cmbDES") << QStringLiteral("2000") << QStringLiteral("0001") << true;
}

void TestKeyboard::typedDigitsPickTheirNumber()
{
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(QString, picked);
    QFETCH(bool, open);
    auto *box = get<QComboBox>(list.toLatin1().constData());
    box->setFocus(Qt::TabFocusReason);
    if (open) {
        box->showPopup();
        TRY_VERIFY(box->view()->isVisible());
        QTest::keyClicks(box->view(), typed);
        QTest::keyClick(box->view(), Qt::Key_Return);
        TRY_VERIFY(!box->view()->isVisible());
    } else {
        QTest::keyClicks(box, typed);
    }
    QCOMPARE(box->currentText(), picked);
}

void TestKeyboard::typingAfterAPauseStartsAnew()
{
    // Digits make one number only while they come quickly; Ctrl with a digit is no part of one.
    const int interval = QApplication::keyboardInputInterval();
    const auto restore =
        qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    QApplication::setKeyboardInputInterval(50);
    m_window->internals().statusTimer->stop(); // no tick disables the list meanwhile
    auto *box = get<QComboBox>("cmbSRC");
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_3);
    QCOMPARE(box->currentText(), QStringLiteral("0003"));
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() <= 4 * QApplication::keyboardInputInterval()) {
        QTest::qWait(10);
    }
    QTest::keyClick(box, Qt::Key_2);
    QCOMPARE(box->currentText(), QStringLiteral("0002"));
    QTest::keyClick(box, Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(box->currentText(), QStringLiteral("0002"));
}

void TestKeyboard::trafficLabelsSelectAndCopy()
{
    QTcpSocket *peer = connectBySpace();
    QVERIFY(peer);
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    TRY_COMPARE(peer->bytesAvailable(), 9);
    for (const char *name : {"lblTX", "lblTXHex", "lblRX", "lblRXHex"}) {
        auto *label = get<QLabel>(name);
        QVERIFY2(!(label->focusPolicy() & Qt::TabFocus), name);
    }
    // Tab passes the labels by: from the address through the port box and Close to the Receive
    // box.
    get<QWidget>("txtIP")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), get<QWidget>("txtRX"));

    auto *hex = get<QLabel>("lblTXHex");
    const QString shown = hex->text();
    QTest::mousePress(hex, Qt::LeftButton, {}, QPoint(1, 2));
    QTest::mouseMove(hex, QPoint(hex->width() - 2, hex->height() - 2));
    QTest::mouseRelease(hex, Qt::LeftButton, {}, QPoint(hex->width() - 2, hex->height() - 2));
    QCOMPARE(hex->selectedText(), shown);
    QCOMPARE(focused(), hex);
    // The pointer goes on to Ctrl+C elsewhere: the label keeps the keyboard and the selection.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hex, &leave);
    QCOMPARE(hex->selectedText(), shown);
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);
}

void TestKeyboard::focusIsShown_data()
{
    // The Receive box drew no focus mark; a traffic label a click gives the keyboard to draws one.
    QTest::addColumn<QString>("name");
    QTest::newRow("Receive box") << QStringLiteral("txtRX");
    QTest::newRow("received hex") << QStringLiteral("lblRXHex");
}

void TestKeyboard::focusIsShown()
{
    QFETCH(QString, name);
    QVERIFY(connectBySpace());
    auto *control = get<QWidget>(name.toLatin1().constData());
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::MouseFocusReason);
    QVERIFY(control->hasFocus());
    QVERIFY(control->grab().toImage() != without);
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    QCOMPARE(control->grab().toImage(), without);
}

void TestKeyboard::ownClickBoxesAreModal()
{
    // Three bad ports gave three stacked boxes: the box that answers the operator's own click
    // holds the window until it is answered.
    get<QLineEdit>("txtPort")->setText(QStringLiteral("x"));
    get<QWidget>("cmdConnect")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    TRY_COMPARE(openMessageBoxes().size(), 1);
    QMessageBox *box = openMessageBoxes().first();
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    // The operator clicks again, and presses Space again: the box takes both.
    QTest::mouseClick(get<QWidget>("cmdConnect"), Qt::LeftButton);
    key(Qt::Key_Space);
    QCOMPARE(openMessageBoxes().size(), 1);
    box->close();
    TRY_VERIFY(openMessageBoxes().isEmpty());
    get<QLineEdit>("txtPort")->setText(QStringLiteral("y"));
    get<QWidget>("cmdConnect")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    TRY_COMPARE(openMessageBoxes().size(), 1);
    QVERIFY(openMessageBoxes().first()->text().contains(QStringLiteral("\"y\"")));
}

void TestKeyboard::unaskedBoxLeavesTheKeyboard()
{
    // A box the download opened on its own became the active window; the next Space, meant for
    // Take, closed it unread and no take went out. Only a window manager shows that.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs a window manager on X: tests/with-window-manager.sh runs it so");
    }
    QTcpSocket *peer = connectBySpace();
    QVERIFY(peer);
    QSignalSpy focusWindows(qApp, &QGuiApplication::focusWindowChanged);
    QVERIFY(focusWindows.isValid());
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    // A download of one name that the peer does not answer ends with a box.
    m_window->internals().sourceTimer->setInterval(1);
    QMetaObject::invokeMethod(get<QPushButton>("cmdSrcDownload"), &QPushButton::click);
    TRY_COMPARE(openMessageBoxes().size(), 1);
    QMessageBox *box = openMessageBoxes().first();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // The window manager deals with the windows in the order they are mapped: once a probe
    // window shown after the box is active, the box has been dealt with.
    QWidget probe;
    probe.show();
    QVERIFY(QTest::qWaitForWindowActive(&probe));
    for (const QList<QVariant> &change : std::as_const(focusWindows)) {
        QVERIFY(change.first().value<QWindow *>() != box->windowHandle());
    }
    probe.close();
    TRY_VERIFY(QApplication::activeWindow() == m_window.get());
    QCOMPARE(focused(), get<QWidget>("cmdTake"));
    peer->readAll();
    key(Qt::Key_Space);
    TRY_COMPARE(peer->bytesAvailable(), 9);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB1,1\r"));
    QVERIFY(box->isVisible());
}

void TestKeyboard::returnClosesAReportAndSendsNothing()
{
    // An operator who pressed Return to dismiss a report sent the take again (".SVAB1,1" on air).
    QTcpSocket *peer = connectBySpace();
    QVERIFY(peer);
    get<QWidget>("cmdTake")->setFocus(Qt::TabFocusReason);
    m_window->internals().sourceTimer->setInterval(1);
    QMetaObject::invokeMethod(get<QPushButton>("cmdSrcDownload"), &QPushButton::click);
    TRY_COMPARE(openMessageBoxes().size(), 1);
    TRY_COMPARE(peer->bytesAvailable(), 5); // the request nobody answers
    peer->readAll();
    for (const Qt::Key dismiss : {Qt::Key_Return, Qt::Key_Escape}) {
        if (openMessageBoxes().isEmpty()) {
            QMetaObject::invokeMethod(get<QPushButton>("cmdSrcDownload"), &QPushButton::click);
            TRY_COMPARE(openMessageBoxes().size(), 1);
            TRY_COMPARE(peer->bytesAvailable(), 5);
            peer->readAll();
        }
        QCOMPARE(focused(), get<QWidget>("cmdTake"));
        key(dismiss);
        TRY_VERIFY(openMessageBoxes().isEmpty());
        testsupport::runDueEvents();
        QCOMPARE(peer->bytesAvailable(), 0);
    }
    // With no report open, Return is the take's again.
    key(Qt::Key_Return);
    TRY_COMPARE(peer->bytesAvailable(), 9);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB1,1\r"));
    // So it is once a report was closed with its own button.
    QMetaObject::invokeMethod(get<QPushButton>("cmdSrcDownload"), &QPushButton::click);
    TRY_COMPARE(openMessageBoxes().size(), 1);
    TRY_COMPARE(peer->bytesAvailable(), 5);
    peer->readAll();
    QMessageBox *report = openMessageBoxes().constFirst();
    report->buttons().constFirst()->click();
    TRY_VERIFY(openMessageBoxes().isEmpty());
    QCOMPARE(focused(), get<QWidget>("cmdTake"));
    key(Qt::Key_Return);
    TRY_COMPARE(peer->bytesAvailable(), 9);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB1,1\r"));
}

void TestKeyboard::downloadByKeyLeavesNoButtonFocused_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("sources") << QByteArray("cmdSrcDownload");
    QTest::newRow("destinations") << QByteArray("cmdDesDownload");
}

void TestKeyboard::downloadByKeyLeavesNoButtonFocused()
{
    // The download's button goes grey under the focus, which moves on to a control where Space or
    // Enter starts nothing (the next in the chain after Destinations is Make).
    QFETCH(QByteArray, button);
    QVERIFY(connectBySpace());
    auto *download = get<QWidget>(button.constData());
    TRY_VERIFY(download->isEnabled());
    download->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    QVERIFY(!download->isEnabled());
    QVERIFY2(!qobject_cast<QAbstractButton *>(focused()), focused()->objectName().toLatin1());
    TRY_VERIFY(testsupport::downloadsDone(*m_window));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
