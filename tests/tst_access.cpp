// What a screen reader hears and what the keyboard reaches, on the real window.
#include "panelsupport.h"
#include "trywait.h"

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
    TRY_COMPARE(focused(), QString::fromLatin1(name));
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
    // Every control is announced with a name: its caption where that names it, otherwise the
    // label or frame beside it (the value labels are heard by their value: statusHeardByValue).
    // A list's name is its value on Linux; it is named by the label it is labelled by.
    int named = 0;
    for (QWidget *control : m_window->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_") ||
            !control->accessibleDescription().isEmpty()) {
            continue; // the controls' own parts, and the value labels
        }
        ++named;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(face, qPrintable(name));
        if (!qobject_cast<QComboBox *>(control)) {
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(name));
            continue;
        }
        const auto labels = face->relations(QAccessible::Label);
        QVERIFY2(!labels.isEmpty(), qPrintable(name));
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(name));
        QCOMPARE(labels.first().first->text(QAccessible::Name), control->accessibleName());
    }
    QVERIFY(named > 60);
    // Where the caption alone does not say what the control is.
    const QList<std::pair<const char *, const char *>> kNamedApart = {
        {"Picture1", "Connection status panel"},
        {"txtIP", "IP Address"},
        {"cmbPort", "Comm Port"},
        {"frameSrcInput", "Source input"},
        {"cmbSRC", "Source input"},
        {"frameDesOutput", "Destination output"},
        {"cmbDES", "Destination output"},
        {"txtRX", "Last received chunk"},
        {"cmbSrcEnd", "End Source"},
        {"progBar", "Duplicate check progress"},
    };
    // What a screen reader hears: the control's name, or for a list the label it is labelled by.
    for (const auto &[control, name] : kNamedApart) {
        QWidget *widget = get<QWidget>(control);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        const auto labels = face->relations(QAccessible::Label);
        const QString heard = qobject_cast<QComboBox *>(widget) && !labels.isEmpty()
                                  ? labels.first().first->text(QAccessible::Name)
                                  : face->text(QAccessible::Name);
        QCOMPARE(heard, QString::fromLatin1(name));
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
    TRY_COMPARE(heard("lblStat", QAccessible::Name), QStringLiteral("Closed"));
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
    TRY_COMPARE(heard("lblStat", QAccessible::Name), QStringLiteral("Connected"));
    // Label6 names the panel; lblStat is what it says.
    QCOMPARE(heard("Label6", QAccessible::Name), QStringLiteral("Connection Status"));
    QVERIFY(click("cmdTake"));
    QCOMPARE(heard("lblTX", QAccessible::Name), QStringLiteral(".SVAB1,1\r"));
    QCOMPARE(heard("lblTXHex", QAccessible::Name),
             QStringLiteral("2E  53  56  41  42  31  2C  31  D  "));
}

void TestAccess::tabFollowsReadingOrder()
{
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    // Connected over TCP: the serial settings, Connect, Get and Clear are disabled and skipped.
    const QByteArrayList kOrder = {"chkCom(0)",   "chkCom(1)",   "txtIP",          "txtPort",
                                   "cmdClose",    "txtRX",       "cmbSRC",         "chkLevel(1)",
                                   "chkLevel(2)", "chkLevel(3)", "chkLevel(4)",    "chkLevel(5)",
                                   "chkLevel(6)", "chkLevel(7)", "chkLevel(8)",    "cmbDES",
                                   "cmdTake",     "cmbSrcStart", "cmbSrcEnd",      "cmdSrcDownload",
                                   "cmbDesStart", "cmbDesEnd",   "cmdDesDownload", "cmdMakeRTR"};
    CHECKED(focus("chkCom(0)"));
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
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());

    // Source 0005 with the arrow keys; destination 0010 through the opened list.
    CHECKED(focus("cmbSRC"));
    key(Qt::Key_Down, 4);
    CHECKED(focus("cmbDES"));
    auto *destinations = get<QComboBox>("cmbDES");
    key(Qt::Key_Down, 1, Qt::AltModifier);
    TRY_VERIFY(destinations->view()->isVisible());
    QTest::keyClick(destinations->view(), Qt::Key_Down);
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(destinations->view(), Qt::Key_Down);
    }
    QTest::keyClick(destinations->view(), Qt::Key_Return);
    TRY_VERIFY(!destinations->view()->isVisible());
    QCOMPARE(destinations->currentText(), QStringLiteral("0010"));
    // Level 4 ticked with the space bar, then Take.
    CHECKED(focus("chkLevel(4)"));
    key(Qt::Key_Space);
    CHECKED(focus("cmdTake"));
    key(Qt::Key_Space);
    TRY_COMPARE(m_router->commands().size(), 1);
    QCOMPARE(m_router->commands().first(), QByteArray(".SVABC10,5\r"));

    // A download of names 1 to 3.
    CHECKED(focus("cmbSrcEnd"));
    key(Qt::Key_Down, 2);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("cmdSrcDownload"));
    key(Qt::Key_Space);
    TRY_VERIFY_WITH_TIMEOUT(m_router->commands().size() == 4 && downloadsDone(*m_window), 10000);
    QCOMPARE(m_router->commands().mid(1), (QByteArrayList{".RS1\r", ".RS2\r", ".RS3\r"}));
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
