#pragma once

#include "app/frmrtr.h"
#include "core/sessionlog.h"
#include "links/portnames.h"
#include "linksupport.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

// The panel's window under test: opening it, reaching its controls by name, its message boxes.
namespace testsupport {

// Visible message boxes, newest last.
QList<QMessageBox *> openMessageBoxes();
// Closes every open message box; returns their texts.
QStringList closeMessageBoxes();
// Closes the next modal box that opens while the caller's handler waits in it, keeping its text.
void closeNextModalBox(QString *text, QString *title = nullptr, QMessageBox::Icon *icon = nullptr);
// The same, handing the box to inspect() while it is still open.
void inspectNextModalBox(std::function<void(QMessageBox *)> inspect);
// Clicks the box's button with that caption; fails the program when it has none.
void answer(QMessageBox *box, const QString &caption);

// A window control by name; fails the program when it is missing, so tests cannot pass by
// looking at nothing.
template <typename T> T *child(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found) {
        qFatal("no control %s", name);
    }
    return found;
}

// Clicks a control as the operator would. False, with a warning naming it, when it is disabled or
// hidden: the operator's click would do nothing there, so a test must not read on as if it did.
[[nodiscard]] bool click(const QObject *window, const char *name);

// The pace the tests run the panel at: the monitors 25 and 50 times as often as the panel's own
// (500 ms and 1 s), names downloads at the panel's own 100 ms (a reply has a tick to come in).
inline constexpr MonitorIntervals kTestIntervals{
    std::chrono::milliseconds(20), std::chrono::milliseconds(20), std::chrono::milliseconds(100)};

// The panel's window writing its files in folder, shown and exposed; null when it did not show.
std::unique_ptr<frmRTR> openPanel(const QString &folder,
                                  const MonitorIntervals &intervals = kTestIntervals);
// Types the host and port, waits until Connect can be clicked (after a close the monitor enables it
// on its next tick), clicks it, waits for the link's own connected signal and then for the
// monitor's caption, which can no longer be the one it showed before the click.
[[nodiscard]] bool connectPanel(frmRTR &window, const QString &host, quint16 port);
// Serial mode, this device for every port, Apply clicked, and waits until the port itself is open
// and the monitor shows it.
[[nodiscard]] bool openPanelPort(frmRTR &window, const QString &device);
// No names download runs and no names file waits to be written: a run's file is on the disk (or
// has failed, and the box says so).
bool downloadsDone(frmRTR &window);
// Points the window's serial control at other devices (a pseudo-terminal).
void setPortNameRule(frmRTR &window, PortNameRule rule);

// A session log in a folder of its own, given to the window while the log lives. taken() takes
// it back from the window, closes it and gives what it wrote; events() gives that as a line
// "EVENT DETAIL" for each event (the opening line left out).
class WindowLog
{
public:
    explicit WindowLog(frmRTR &window);
    ~WindowLog();
    bool isOpen() const { return m_log != nullptr; }
    const QString &whyNot() const { return m_why; }
    QByteArray taken();
    QByteArrayList events();

private:
    frmRTR &m_window;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_why;
    std::unique_ptr<SessionLog> m_log;
};

// What every window test shares: a temporary folder, the window writing its files there, and the
// controls by name. Each test's init() calls openWindow() and cleanup() closeWindow().
class PanelTest : public QObject
{
    Q_OBJECT
protected:
    // Opens the window on folder, or on the test's temporary folder when folder is empty (made on
    // the first call of a test).
    void openWindow(const QString &folder = {}, const MonitorIntervals &intervals = kTestIntervals);
    // Closes every box and the window and removes the temporary folder.
    void closeWindow();

    template <typename T> T *get(const char *name) const { return child<T>(m_window.get(), name); }
    [[nodiscard]] bool click(const char *name) const;
    void pick(const char *list, int index) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<frmRTR> m_window;

private:
    void watchForUnansweredBoxes();

    // A modal box that nobody answers would hold the test until the runner ends it: one still open
    // after a while is closed, and the test fails with its text.
    QTimer m_boxWatch;
    QPointer<QMessageBox> m_openBox;
    QElapsedTimer m_openFor;
    QStringList m_unanswered;
};

} // namespace testsupport
