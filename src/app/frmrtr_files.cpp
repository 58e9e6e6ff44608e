// The window's files that wait for another program to let the old file go, and the close.
#include "app/frmrtr.h"

#include <QCloseEvent>

bool frmRTR::isNamesFile(const QString &path) const
{
    return path == m_state.sourceFile || path == m_state.destinationFile;
}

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
    if (m_closeStage != CloseStage::Open) {
        reportErrorNow(text.arg(path, error));
    } else {
        reportUnasked(text.arg(path, error));
    }
}

void frmRTR::waitingFileEnded(const QString &path, const QString &error)
{
    m_waitingFiles.removeAll(path);
    if (error.isEmpty()) {
        logEvent(LogEvent::FileWritten, path);
    } else {
        reportFileFailed(path, error);
    }
}

void frmRTR::closeEvent(QCloseEvent *event)
{
    const bool writing = m_listFilesTicket != 0 || m_sourceDownload.writer->busy() ||
                         m_destinationDownload.writer->busy();
    if (m_closeStage == CloseStage::GivenUp || (m_waitingFiles.isEmpty() && !writing)) {
        QWidget::closeEvent(event);
        return;
    }
    // The worker answers once the writes under way are done; the window closes then, and stays
    // responsive while the disk takes its time.
    event->ignore();
    if (m_closeStage == CloseStage::Open) {
        m_closeStage = CloseStage::GivingUp;
        m_files->giveUpWaiting();
    }
}

void frmRTR::waitingGivenUp(const std::vector<FileWorkResult> &given)
{
    m_waitingFiles.clear();
    for (const FileWorkResult &file : given) {
        reportFileFailed(file.path, file.error);
    }
    m_closeStage = CloseStage::GivenUp;
    close();
}
