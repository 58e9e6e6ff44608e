// The window's files that wait for another program to let the old file go, and the close.
#include "app/frmrtr.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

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

void frmRTR::onWaitingFileEnded(const QString &path, const QString &error)
{
    m_waitingFiles.removeAll(path);
    if (error.isEmpty()) {
        logEvent(LogEvent::FileWritten, path);
    } else {
        reportFileFailed(path, error);
    }
    if (namesWait()) {
        return;
    }
    if (m_closeStage == CloseStage::WaitingForFiles) {
        m_closeStage = CloseStage::Open;
        close();
    } else if (m_closeStage == CloseStage::Asking) {
        // Nothing is left to ask about: the close goes ahead as asked.
        if (auto *question = findChild<QMessageBox *>(QStringLiteral("closeQuestion"))) {
            question->done(QMessageBox::Cancel);
        }
    }
}

namespace {

// A question at a close: waiting is the default (and Escape), closing now the other answer.
struct CloseQuestion
{
    QMessageBox *box;
    QPushButton *closeNow;
};

CloseQuestion closeQuestion(QWidget *window, const QString &text, const QString &wait,
                            const QString &closeNow)
{
    auto *box = new QMessageBox(QMessageBox::Question, window->windowTitle(), text,
                                QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("closeQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *const waitButton = box->addButton(wait, QMessageBox::RejectRole);
    QPushButton *const closeButton = box->addButton(closeNow, QMessageBox::AcceptRole);
    box->setDefaultButton(waitButton);
    box->setEscapeButton(waitButton);
    return {box, closeButton};
}

} // namespace

bool frmRTR::namesWait() const
{
    return std::any_of(m_waitingFiles.cbegin(), m_waitingFiles.cend(),
                       [this](const QString &path) { return isNamesFile(path); });
}

bool frmRTR::downloadRuns() const
{
    return m_names.running(NamesDownload::Kind::Source) ||
           m_names.running(NamesDownload::Kind::Destination);
}

void frmRTR::closeEvent(QCloseEvent *event)
{
    // A close during a run lost the names received so far, and the old file with them.
    if (downloadRuns() && m_closeStage != CloseStage::GivenUp) {
        event->ignore();
        if (m_closeStage == CloseStage::Open) {
            askBeforeClosingMidDownload();
        }
        return;
    }
    const bool writing = m_listFilesTicket != 0 || m_sourceDownload.writer->busy() ||
                         m_destinationDownload.writer->busy();
    if (m_closeStage == CloseStage::GivenUp || (m_waitingFiles.isEmpty() && !writing)) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    switch (m_closeStage) {
    case CloseStage::Open:
    case CloseStage::WaitingForFiles:
        // Names that wait are a whole download: the operator decides, whoever asked for the close.
        if (namesWait()) {
            askBeforeClosing();
            return;
        }
        // The worker answers once the writes under way are done; the window closes then, and
        // stays responsive while the disk takes its time.
        m_closeStage = CloseStage::GivingUp;
        m_files->giveUpWaiting();
        return;
    case CloseStage::Asking:
    case CloseStage::WaitingForDownload:
    case CloseStage::GivingUp:
    case CloseStage::GivenUp:
        return;
    }
}

void frmRTR::askBeforeClosingMidDownload()
{
    m_closeStage = CloseStage::Asking;
    const CloseQuestion question = closeQuestion(
        this,
        tr("A names download is running. Wait for the names, and the panel closes once their "
           "file is written, or close now and keep the old file as it is?"),
        tr("Wait for the names"), tr("Close, keeping the old file"));
    // Named apart: a lambda takes them by value (clang 14 captures no structured binding).
    QMessageBox *const box = question.box;
    QPushButton *const keep = question.closeNow;
    connect(box, &QMessageBox::finished, this, [this, box, keep] {
        if (box->clickedButton() == keep && downloadRuns()) {
            // The run stops where it is; nothing is written, so the old file stays.
            timeSrc->setEnabled(false);
            timeDes->setEnabled(false);
            m_names.stop(NamesDownload::Kind::Source);
            m_names.stop(NamesDownload::Kind::Destination);
            logEvent(LogEvent::DownloadEnded, tr("stopped by the close; no file written"));
            m_closeStage = CloseStage::Open;
            close();
            return;
        }
        m_closeStage = downloadRuns() ? CloseStage::WaitingForDownload : CloseStage::Open;
        if (m_closeStage == CloseStage::Open) {
            close(); // the run ended while the question was open
        }
    });
    box->open();
}

void frmRTR::askBeforeClosing()
{
    m_closeStage = CloseStage::Asking;
    QStringList files;
    for (const QString &path : std::as_const(m_waitingFiles)) {
        if (isNamesFile(path)) {
            files.append(QStringLiteral("\"%1\"").arg(path));
        }
    }
    const CloseQuestion question = closeQuestion(
        this,
        tr("The new names for %1 wait for another program to let the file go. Wait for the file, "
           "and the panel closes once it is written, or close now and keep the names in a file "
           "beside it?")
            .arg(files.join(tr(" and "))),
        tr("Wait for the file"), tr("Close and keep the names"));
    QMessageBox *const box = question.box;
    QPushButton *const keep = question.closeNow;
    connect(box, &QMessageBox::finished, this, [this, box, keep] {
        if (box->clickedButton() != keep || !namesWait()) {
            m_closeStage = namesWait() ? CloseStage::WaitingForFiles : CloseStage::Open;
            if (m_closeStage == CloseStage::Open) {
                close(); // the files landed while the question was open
            }
            return;
        }
        m_closeStage = CloseStage::GivingUp;
        m_files->giveUpWaiting();
    });
    box->open();
}

void frmRTR::onWaitingGivenUp(const std::vector<FileWorkResult> &given)
{
    m_waitingFiles.clear();
    for (const FileWorkResult &file : given) {
        if (file.kept.isEmpty()) {
            reportFileFailed(file.path, file.error);
            continue;
        }
        logEvent(LogEvent::FileKept, file.path + QStringLiteral(": ") + file.kept);
        reportErrorNow(tr("The names file \"%1\" could not be written: %2. The new names are kept "
                          "in \"%3\".")
                           .arg(file.path, file.error, file.kept));
    }
    m_closeStage = CloseStage::GivenUp;
    close();
}
