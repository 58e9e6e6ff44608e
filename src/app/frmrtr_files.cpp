// The window's files that wait for another program to let the old file go, and what its close
// needs of it.
#include "app/frmrtr.h"

#include <QCloseEvent>

// Compares exact text, so a path must come back spelled as setUpForm built it.
bool frmRTR::isNamesFile(const QString &path) const
{
    return path == m_state.sourceFile || path == m_state.destinationFile;
}

// A path is listed once however often it is reported, so that the single removal at its end clears
// it; the log gets a line each time.
void frmRTR::reportWaiting(const QString &path)
{
    if (!m_waitingFiles.contains(path)) {
        m_waitingFiles.append(path);
    }
    logEvent(LogEvent::FileWaiting, path);
    if (isNamesFile(path)) {
        reportUnasked(tr("The names file \"%1\" is open in another program: the new names are kept "
                         "and will be written to it as soon as that program lets it go.")
                          .arg(path));
    } else {
        reportUnasked(tr("The list file \"%1\" is open in another program: it will be written as "
                         "soon as that program lets it go.")
                          .arg(path));
    }
}

void frmRTR::reportFileFailed(const QString &path, const QString &error)
{
    logEvent(LogEvent::FileFailed, path + QStringLiteral(": ") + error);
    const QString text = isNamesFile(path) ? tr("The names file \"%1\" could not be written: %2.")
                                           : tr("The list file \"%1\" could not be written: %2.");
    // At the close the box must be answered before the window goes.
    if (m_closeGuard->closing()) {
        // Both values go into one arg() call, so a path that itself contains %2 is not filled in
        // with the error.
        reportErrorNow(text.arg(path, error));
    } else {
        reportUnasked(text.arg(path, error));
    }
}

void frmRTR::onWaitingFileEnded(const QString &path, const QString &error)
{
    // The path goes before the guard is told, because the guard's needs read this list to see what
    // is still outstanding.
    m_waitingFiles.removeAll(path);
    if (error.isEmpty()) {
        logEvent(LogEvent::FileWritten, path);
    } else {
        reportFileFailed(path, error);
    }
    m_closeGuard->waitingEnded();
}

QStringList frmRTR::waitingNames() const
{
    QStringList names;
    for (const QString &path : m_waitingFiles) {
        if (isNamesFile(path)) {
            names.append(path);
        }
    }
    return names;
}

CloseNeeds frmRTR::closeNeeds()
{
    return {
        [this] { return m_downloads->running(); },
        [this] { return waitingNames(); },
        [this] {
            // Any one of the three is enough: a file waiting for another program, a list file job
            // with its ticket still set, or a names file being written.
            return !m_waitingFiles.isEmpty() || m_listFilesTicket != 0 || m_downloads->writing();
        },
        [this] { m_downloads->stop(); },
        [this] { m_files->giveUpWaiting(); },
    };
}

void frmRTR::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard->mayClose()) {
        QWidget::closeEvent(event);
    } else {
        // An ignored close event leaves the window open.
        event->ignore();
    }
}

void frmRTR::onWaitingGivenUp(const std::vector<FileWorkResult> &given)
{
    // Cleared before the boxes below, which wait for the operator while events go on being
    // handled; a look at the list meanwhile must not find files already given up.
    m_waitingFiles.clear();
    for (const FileWorkResult &file : given) {
        // An empty kept path means the content was not saved under another name, so this is
        // reported as a plain failure.
        if (file.kept.isEmpty()) {
            reportFileFailed(file.path, file.error);
            continue;
        }
        logEvent(LogEvent::FileKept, file.path + QStringLiteral(": ") + file.kept);
        reportErrorNow(tr("The names file \"%1\" could not be written: %2. The new names are kept "
                          "in \"%3\".")
                           .arg(file.path, file.error, file.kept));
    }
    // Comes last, so that each box has been answered before the guard goes on with the close.
    m_closeGuard->givenUp();
}
