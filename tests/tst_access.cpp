// What a screen reader hears and what the keyboard reaches, on the real window.
#include "panelsupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace testsupport;

class TestAccess : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyControlIsNamed();
    void statusHeardByValue();
    void tabFollowsReadingOrder();
    void takeAndDownloadByKeyboard();

private:
    void focus(const char *name);
    QString focused() const;
    void key(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    std::unique_ptr<FakeRouter> m_router;
};

void TestAccess::init()
{
    m_router = std::make_unique<FakeRouter>();
    openWindow();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestAccess::cleanup()
{
    closeWindow();
    m_router.reset();
}

void TestAccess::focus(const char *name)
{
    // A closed popup can leave no window active offscreen.
    QApplication::setActiveWindow(m_window.get());
    get<QWidget>(name)->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(focused(), QString::fromLatin1(name));
}

QString TestAccess::focused() const
{
    const QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

void TestAccess::key(Qt::Key key, int times, Qt::KeyboardModifiers modifiers)
{
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
}

void TestAccess::everyControlIsNamed()
{
    // Every control and what it is called: captions where they name the control, otherwise the
    // label or frame beside it, or what it shows.
    const QList<std::pair<const char *, const char *>> kNames = {
        {"Frame5", "Communication Settings"},
        {"chkCom(0)", "Connect Via TCP"},
        {"chkCom(1)", "Connect Via Serial"},
        {"Frame1", "TCP Settings"},
        {"Picture1", "Connection status panel"},
        {"Label6", "Connection Status"},
        {"Label4", "IP Address"},
        {"txtIP", "IP Address"},
        {"Label5", "TCP Port"},
        {"txtPort", "TCP Port"},
        {"cmdConnect", "Connect"},
        {"cmdClose", "Close"},
        {"Frame2", "Serial Port Settings"},
        {"Frame13", "Comm Port"},
        {"cmbPort", "Comm Port"},
        {"Frame14", "Baud Rate"},
        {"cmbRate", "Baud Rate"},
        {"Frame17", "Parity"},
        {"cmbParity", "Parity"},
        {"Frame15", "Byte Size"},
        {"cmbSize", "Byte Size"},
        {"Frame16", "Stop Bits"},
        {"cmbStop", "Stop Bits"},
        {"cmdPort", "Apply"},
        {"Frame19", "Port Status"},
        {"Frame3", "Raw Data "},
        {"Frame4", "Transmit"},
        {"Frame18", "Receive"},
        {"cmdClear", "Clear"},
        {"cmdGet", "Get"},
        {"txtRX", "Last received chunk"},
        {"frameTake", "Take Command"},
        {"frameSrcTake", "Source"},
        {"frameSrcInput", "Source input"},
        {"cmbSRC", "Source input"},
        {"frameLevels", "Levels"},
        {"chkLevel(1)", "1"},
        {"chkLevel(2)", "2"},
        {"chkLevel(3)", "3"},
        {"chkLevel(4)", "4"},
        {"chkLevel(5)", "5"},
        {"chkLevel(6)", "6"},
        {"chkLevel(7)", "7"},
        {"chkLevel(8)", "8"},
        {"frameDesTake", "Destination"},
        {"frameDesOutput", "Destination output"},
        {"cmbDES", "Destination output"},
        {"frameTakeAction", "Action"},
        {"cmdTake", "Take"},
        {"frameDownload", "Download Labels"},
        {"frameSrc", "Source Names"},
        {"lblSrcStart", "Start Source"},
        {"cmbSrcStart", "Start Source"},
        {"lblSrcEnd", "End Source"},
        {"cmbSrcEnd", "End Source"},
        {"cmdSrcDownload", "Download"},
        {"frameDes", "Destination Names"},
        {"lblDesStart", "Start Destination"},
        {"cmbDesStart", "Start Destination"},
        {"lblDesEnd", "End Destination"},
        {"cmbDesEnd", "End Destination"},
        {"cmdDesDownload", "Download"},
        {"frameMakeRTR", "Make Router Files"},
        {"cmdMakeRTR", "Make RTR Files"},
        {"progBar", "Duplicate check progress"},
    };
    const QList<QWidget *> controls =
        m_window->findChildren<QWidget *>(QString(), Qt::FindChildrenRecursively);
    int named = 0;
    for (QWidget *control : controls) {
        if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_")) {
            continue; // the controls' own parts
        }
        ++named;
    }
    // The labels that show a value are named by it (statusHeardByValue).
    QCOMPARE(named, kNames.size() + 6);
    for (const auto &[control, name] : kNames) {
        QWidget *widget = get<QWidget>(control);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(face, control);
        if (!qobject_cast<QComboBox *>(widget)) {
            QCOMPARE(face->text(QAccessible::Name), QString::fromLatin1(name));
            continue;
        }
        // A list's name is its value on Linux; it is named by what it is labelled by.
        QCOMPARE(widget->accessibleName(), QString::fromLatin1(name));
        const auto labels = face->relations(QAccessible::Label);
        QVERIFY2(!labels.isEmpty(), control);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QString::fromLatin1(name));
    }
}

void TestAccess::statusHeardByValue()
{
    // A screen reader reads a label's name: for the status and traffic labels that is what they
    // show, after every change; their description says what they are.
    const QList<std::pair<const char *, const char *>> kDescribed = {
        {"lblStat", "Connection status"}, {"lblPort", "Port status"}, {"lblTX", "Transmitted text"},
        {"lblTXHex", "Transmitted hex"},  {"lblRX", "Received text"}, {"lblRXHex", "Received hex"},
    };
    auto heard = [this](const char *control, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(get<QWidget>(control))->text(text);
    };
    for (const auto &[control, description] : kDescribed) {
        QCOMPARE(heard(control, QAccessible::Description), QString::fromLatin1(description));
    }
    QTRY_COMPARE(heard("lblStat", QAccessible::Name), QStringLiteral("Closed"));
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
    QTRY_COMPARE(heard("lblStat", QAccessible::Name), QStringLiteral("Connected"));
    // Label6 names the panel; lblStat is what it says.
    QCOMPARE(heard("Label6", QAccessible::Name), QStringLiteral("Connection Status"));
    click("cmdTake");
    QCOMPARE(heard("lblTX", QAccessible::Name), QStringLiteral(".SVAB1,1\r"));
    QCOMPARE(heard("lblTXHex", QAccessible::Name),
             QStringLiteral("2E  53  56  41  42  31  2C  31  D  "));
}

void TestAccess::tabFollowsReadingOrder()
{
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
    QTRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    // Connected over TCP: the serial settings, Connect, Get and Clear are disabled and skipped.
    const QByteArrayList kOrder = {"chkCom(0)",   "chkCom(1)",   "txtIP",          "txtPort",
                                   "cmdClose",    "txtRX",       "cmbSRC",         "chkLevel(1)",
                                   "chkLevel(2)", "chkLevel(3)", "chkLevel(4)",    "chkLevel(5)",
                                   "chkLevel(6)", "chkLevel(7)", "chkLevel(8)",    "cmbDES",
                                   "cmdTake",     "cmbSrcStart", "cmbSrcEnd",      "cmdSrcDownload",
                                   "cmbDesStart", "cmbDesEnd",   "cmdDesDownload", "cmdMakeRTR"};
    focus("chkCom(0)");
    QByteArrayList order{focused().toLatin1()};
    for (int step = 0; step < kOrder.size(); ++step) {
        key(Qt::Key_Tab);
        order.append(focused().toLatin1());
    }
    QCOMPARE(order, kOrder + QByteArrayList{"chkCom(0)"});
    key(Qt::Key_Backtab);
    QCOMPARE(focused(), QStringLiteral("cmdMakeRTR"));
}

void TestAccess::takeAndDownloadByKeyboard()
{
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
    QTRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());

    // Source 0005 with the arrow keys; destination 0010 through the opened list.
    focus("cmbSRC");
    key(Qt::Key_Down, 4);
    focus("cmbDES");
    auto *destinations = get<QComboBox>("cmbDES");
    key(Qt::Key_Down, 1, Qt::AltModifier);
    QTRY_VERIFY(destinations->view()->isVisible());
    QTest::keyClick(destinations->view(), Qt::Key_Down);
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(destinations->view(), Qt::Key_Down);
    }
    QTest::keyClick(destinations->view(), Qt::Key_Return);
    QTRY_VERIFY(!destinations->view()->isVisible());
    QCOMPARE(destinations->currentText(), QStringLiteral("0010"));
    // Level 4 ticked with the space bar, then Take.
    focus("chkLevel(4)");
    key(Qt::Key_Space);
    focus("cmdTake");
    key(Qt::Key_Space);
    QTRY_COMPARE(m_router->commands().size(), 1);
    QCOMPARE(m_router->commands().first(), QByteArray(".SVABC10,5\r"));

    // A download of names 1 to 3.
    focus("cmbSrcEnd");
    key(Qt::Key_Down, 2);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("cmdSrcDownload"));
    key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_router->commands().size() == 4 && !m_window->internals().sourceTimer->isActive(), 10000);
    QCOMPARE(m_router->commands().mid(1), (QByteArrayList{".RS1\r", ".RS2\r", ".RS3\r"}));
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
