/*
 * Drives the panel's window from tests: opens it, fills in and clicks its controls, answers its
 * message boxes and reads back its session log. The helpers find controls by object name and wait
 * on signals or captions with a time limit, so most failures come back as false or null. A modal
 * box blocks its caller, so the code that answers one runs from a timer started beforehand.
 * PanelTest ties this together for one test, and closeWindow() reports the boxes that its watch
 * had to close.
 */
#include "panelsupport.h"

#include "app/frmrtr.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "files.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace testsupport {

QList<QMessageBox *> openMessageBoxes()
{
    // The result is a snapshot, so a caller can close boxes while walking it. Hidden boxes are
    // left out.
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

QStringList closeMessageBoxes()
{
    QStringList texts;
    for (QMessageBox *box : openMessageBoxes()) {
        texts.append(box->text());
        box->close();
    }
    return texts;
}

// Returns at once; the text is written later, from a timer tick. What text, title and icon point
// to must therefore outlive the box, and text must not be null.
void closeNextModalBox(QString *text, QString *title, QMessageBox::Icon *icon)
{
    inspectNextModalBox([=](QMessageBox *box) {
        *text = box->text();
        if (title) {
            *title = box->windowTitle();
        }
        if (icon) {
            *icon = box->icon();
        }
    });
}

void inspectNextModalBox(std::function<void(QMessageBox *)> inspect)
{
    // Polls from inside the box's own event loop; gives up after a while so a missing box cannot
    // hang the test.
    auto *poll = new QTimer(qApp);
    // The handler's captures are const copies, so the count sits behind a shared pointer to be
    // changeable. At one look every 10 ms, 500 empty looks take about 5 s.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            // inspect() runs before done() ends the box's event loop and lets the blocked caller
            // go on.
            inspect(box);
            box->done(QMessageBox::Ok);
        }
        if (box || ++*tries > 500) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

void answer(QMessageBox *box, const QString &caption)
{
    for (QAbstractButton *button : box->buttons()) {
        // The match is exact, so a mnemonic's ampersand in the button's text has to be in caption
        // too.
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    qFatal("no button %s", qPrintable(caption));
}

bool click(const QObject *window, const char *name)
{
    auto *control = child<QWidget>(window, name);
    if (!control->isVisible() || !control->isEnabled()) {
        qWarning("click on %s, which is %s", name, control->isVisible() ? "disabled" : "hidden");
        return false;
    }
    QTest::mouseClick(control, Qt::LeftButton);
    return true;
}

std::unique_ptr<frmRTR> openPanel(const QString &folder, const MonitorIntervals &intervals)
{
    // In the style the panel sets in main(), which is what it is seen in.
    if (!toolkit::isPanelStyle(QApplication::style())) {
        QApplication::setStyle(kPanelStyle);
    }
    toolkit::scaleFocusMarks();
    auto window = std::make_unique<frmRTR>(folder);
    window->setMonitorIntervals(intervals);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

bool connectPanel(frmRTR &window, const QString &host, quint16 port)
{
    // Each of the three waits gets its own 5 s, so a call that fails at the last one can take
    // about 15 s.
    constexpr int kWaitMs = 5000;
    child<QLineEdit>(&window, "txtIP")->setText(host);
    child<QLineEdit>(&window, "txtPort")->setText(QString::number(port));
    auto *connect = child<QWidget>(&window, "cmdConnect");
    if (!QTest::qWaitFor([connect] { return connect->isEnabled(); }, kWaitMs)) {
        qWarning("Connect did not become usable");
        return false;
    }
    // The spy is in place before the click, so it listens from the start of the connection
    // attempt.
    QSignalSpy connected(window.internals().tcp, &TcpControl::connected);
    if (!connected.isValid() || !click(&window, "cmdConnect") || !connected.wait(kWaitMs)) {
        return false;
    }
    auto *status = child<QLabel>(&window, "lblStat");
    return QTest::qWaitFor([status] { return status->text() == QStringLiteral("Connected"); },
                           kWaitMs);
}

bool openPanelPort(frmRTR &window, const QString &device)
{
    constexpr int kWaitMs = 5000;
    // The rule ignores the port number it is given. It is set before cmdPort is clicked, so that
    // opening the port already uses this device.
    setPortNameRule(window, [device](int) { return device; });
    // The click is made only in TCP mode; a window already in serial mode is left as it is.
    if (window.panelState().useTcp && !click(&window, "chkCom(1)")) {
        return false;
    }
    SerialControl *serial = window.internals().serial;
    if (!click(&window, "cmdPort") ||
        !QTest::qWaitFor([serial] { return serial->isOpen(); }, kWaitMs)) {
        return false;
    }
    auto *status = child<QLabel>(&window, "lblPort");
    return QTest::qWaitFor([status] { return status->text() == QStringLiteral("Open"); }, kWaitMs);
}

bool downloadsDone(frmRTR &window)
{
    const frmRTR::Internals parts = window.internals();
    // Timers and writers are both checked, because a stopped timer does not show that its file has
    // been written.
    return !parts.sourceTimer->isActive() && !parts.destinationTimer->isActive() &&
           !parts.sourceWriter->busy() && !parts.destinationWriter->busy();
}

void setPortNameRule(frmRTR &window, PortNameRule rule)
{
    window.internals().serial->setPortNameRule(std::move(rule));
}

void PanelTest::openWindow(const QString &folder, const MonitorIntervals &intervals)
{
    // A second call within one test keeps the folder, so the new window finds the files the first
    // one left there.
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    // The new window is built and shown before the assignment destroys an earlier one, so both
    // exist for a moment.
    m_window = openPanel(folder.isEmpty() ? m_dir->path() : folder, intervals);
    QVERIFY(m_window);
    watchForUnansweredBoxes();
}

void PanelTest::watchForUnansweredBoxes()
{
    constexpr int kUnansweredMs = 10000; // tests answer theirs within milliseconds
    m_unanswered.clear();
    // Without this, each further openWindow() would add another handler to the same timer.
    m_boxWatch.disconnect();
    connect(&m_boxWatch, &QTimer::timeout, this, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box seen for the first time only starts the clock. With ticks every 100 ms, it is
        // closed at the first tick more than 10 s later.
        if (box != m_openBox) {
            m_openBox = box;
            m_openFor.start();
        } else if (box && m_openFor.elapsed() > kUnansweredMs) {
            m_unanswered.append(box->text());
            box->done(QMessageBox::Ok);
        }
    });
    m_boxWatch.start(100);
}

void PanelTest::closeWindow()
{
    // The window goes before the folder it writes in. The check comes last because a failing
    // QVERIFY2 returns at once and would leave the window and folder to the next test.
    m_boxWatch.stop();
    closeMessageBoxes();
    m_window.reset();
    m_dir.reset();
    QVERIFY2(m_unanswered.isEmpty(),
             qPrintable(QStringLiteral("a box nobody answered: ") + m_unanswered.join(u'|')));
}

bool PanelTest::click(const char *name) const
{
    // The qualified name is needed: the member of the same name hides the free function.
    return testsupport::click(m_window.get(), name);
}

void PanelTest::pick(const char *list, int index) const
{
    // Setting the index from code emits currentIndexChanged but not activated, and nothing when
    // the index is already current.
    get<QComboBox>(list)->setCurrentIndex(index);
}

// Members are initialised in the order the class declares them: the folder gives the path, and
// m_why exists before open() can write to it.
WindowLog::WindowLog(frmRTR &window)
    : m_window(window), m_path(m_dir.filePath(QStringLiteral("session.log"))),
      m_log(SessionLog::open(m_path, &m_why))
{
    m_window.setSessionLog(m_log.get());
}

WindowLog::~WindowLog()
{
    // The window holds a bare pointer, so it is taken back before m_log is destroyed. The window
    // must outlive this object.
    if (m_log) {
        m_window.setSessionLog(nullptr);
    }
}

QByteArray WindowLog::taken()
{
    // The log is closed before the file is read. A second call skips this and reads the same file
    // again.
    if (m_log) {
        m_window.setSessionLog(nullptr);
        m_log.reset();
    }
    return fileBytes(m_path).value_or(QByteArray());
}

QByteArrayList WindowLog::events()
{
    QByteArrayList events;
    for (const QByteArray &line : taken().split('\n')) {
        // Fields a, b, c, d, e give "c d", and a, b, c give "c". The empty piece after the last
        // newline has one field and is dropped.
        const QByteArrayList fields = line.split('\t');
        if (fields.size() > 2 && fields[2] != "log opened") {
            events.append(fields.mid(2, 2).join(' '));
        }
    }
    return events;
}

} // namespace testsupport
