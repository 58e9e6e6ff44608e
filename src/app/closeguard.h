#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMessageBox;
class QPushButton;
class QWidget;

// What a close needs to know of the window, and what it has the window do.
struct CloseNeeds
{
    std::function<bool()> downloadRuns;
    // The names files whose new names wait for another program to let the file go.
    std::function<QStringList()> waitingNames;
    // Files that wait, or a write under way: the window goes once they are done.
    std::function<bool()> filesBusy;
    // Stops the downloads where they are, writing nothing (the old files stay).
    std::function<void()> stopDownloads;
    // Has the file worker give up what waits; it answers with givenUp().
    std::function<void()> giveUpWaiting;
};

// The window's close: a close while names wait, or while a download runs, asks first; a close
// that goes ahead gives up what waits (names are kept beside their file) or the run (the old
// file stays), and the window goes once that is done and told. An operator who chose to wait
// has the window close once nothing waits and no download runs.
class CloseGuard : public QObject
{
    Q_OBJECT
public:
    CloseGuard(QWidget *window, CloseNeeds needs);

    // At the window's close event: true when it may close now; otherwise the guard asks, waits
    // or gives up what waits, and closes the window again when that is done.
    bool mayClose();
    // Once a close was asked for: a failure then is reported before the window goes.
    bool closing() const { return m_stage != Stage::Open; }

    // What happened meanwhile: a download ended; a file that waited landed or failed; the file
    // worker gave up what waited.
    void downloadEnded();
    void waitingEnded();
    void givenUp();

private:
    enum class Stage { Open, Asking, WaitingForFiles, WaitingForDownload, GivingUp, GivenUp };

    // A question at a close: waiting is the default (and Escape), closing now the other answer.
    QPushButton *ask(const QString &text, const QString &wait, const QString &closeNow);
    void askMidDownload();
    void askWhileNamesWait();
    void closeWindow();

    QWidget *m_window;
    CloseNeeds m_needs;
    Stage m_stage = Stage::Open;
    QPointer<QMessageBox> m_question;
};
