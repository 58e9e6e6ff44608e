#include "app/closeguard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

CloseGuard::CloseGuard(QWidget *window, CloseNeeds needs)
    : QObject(window), m_window(window), m_needs(std::move(needs))
{}

bool CloseGuard::mayClose()
{
    // A close during a run lost the names received so far, and the old file with them.
    if (m_needs.downloadRuns() && m_stage != Stage::GivenUp) {
        if (m_stage == Stage::Open) {
            askMidDownload();
        }
        return false;
    }
    if (m_stage == Stage::GivenUp || !m_needs.filesBusy()) {
        return true;
    }
    switch (m_stage) {
    case Stage::Open:
    case Stage::WaitingForFiles:
        // Names that wait are a whole download: the operator decides, whoever asked for the close.
        if (!m_needs.waitingNames().isEmpty()) {
            askWhileNamesWait();
            return false;
        }
        // The worker answers once the writes under way are done; the window closes then, and
        // stays responsive while the disk takes its time.
        m_stage = Stage::GivingUp;
        m_needs.giveUpWaiting();
        return false;
    case Stage::Asking:
    case Stage::WaitingForDownload:
    case Stage::GivingUp:
    case Stage::GivenUp:
        break;
    }
    return false;
}

void CloseGuard::downloadEnded()
{
    // The operator chose to wait for the names at a close: they are in place now.
    if (m_stage == Stage::WaitingForDownload && !m_needs.downloadRuns()) {
        m_stage = Stage::Open;
        closeWindow();
    }
}

void CloseGuard::waitingEnded()
{
    if (!m_needs.waitingNames().isEmpty()) {
        return;
    }
    if (m_stage == Stage::WaitingForFiles) {
        m_stage = Stage::Open;
        closeWindow();
    } else if (m_stage == Stage::Asking && m_question) {
        // Nothing is left to ask about: the close goes ahead as asked.
        m_question->done(QMessageBox::Cancel);
    }
}

void CloseGuard::givenUp()
{
    m_stage = Stage::GivenUp;
    closeWindow();
}

QPushButton *CloseGuard::ask(const QString &text, const QString &wait, const QString &closeNow)
{
    m_stage = Stage::Asking;
    auto *box = new QMessageBox(QMessageBox::Question, m_window->windowTitle(), text,
                                QMessageBox::NoButton, m_window);
    box->setObjectName(QStringLiteral("closeQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *const waitButton = box->addButton(wait, QMessageBox::RejectRole);
    QPushButton *const closeButton = box->addButton(closeNow, QMessageBox::AcceptRole);
    box->setDefaultButton(waitButton);
    box->setEscapeButton(waitButton);
    m_question = box;
    return closeButton;
}

void CloseGuard::askMidDownload()
{
    QPushButton *const keep =
        ask(tr("A names download is running. Wait for the names, and the panel closes once their "
               "file is written, or close now and keep the old file as it is?"),
            tr("Wait for the names"), tr("Close, keeping the old file"));
    QMessageBox *const box = m_question;
    connect(box, &QMessageBox::finished, this, [this, box, keep] {
        if (box->clickedButton() == keep && m_needs.downloadRuns()) {
            // The run stops where it is; nothing is written, so the old file stays.
            m_needs.stopDownloads();
            m_stage = Stage::Open;
            closeWindow();
            return;
        }
        m_stage = m_needs.downloadRuns() ? Stage::WaitingForDownload : Stage::Open;
        if (m_stage == Stage::Open) {
            closeWindow(); // the run ended while the question was open
        }
    });
    box->open();
}

void CloseGuard::askWhileNamesWait()
{
    QStringList files;
    for (const QString &path : m_needs.waitingNames()) {
        files.append(QStringLiteral("\"%1\"").arg(path));
    }
    QPushButton *const keep =
        ask(tr("The new names for %1 wait for another program to let the file go. Wait for the "
               "file, and the panel closes once it is written, or close now and keep the names in "
               "a file beside it?")
                .arg(files.join(tr(" and "))),
            tr("Wait for the file"), tr("Close and keep the names"));
    QMessageBox *const box = m_question;
    connect(box, &QMessageBox::finished, this, [this, box, keep] {
        const bool namesWait = !m_needs.waitingNames().isEmpty();
        if (box->clickedButton() != keep || !namesWait) {
            m_stage = namesWait ? Stage::WaitingForFiles : Stage::Open;
            if (m_stage == Stage::Open) {
                closeWindow(); // the files landed while the question was open
            }
            return;
        }
        m_stage = Stage::GivingUp;
        m_needs.giveUpWaiting();
    });
    box->open();
}

void CloseGuard::closeWindow()
{
    m_window->close();
}
