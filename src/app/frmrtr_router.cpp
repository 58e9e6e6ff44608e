// The window's take and name-download handlers.
#include "app/frmrtr.h"

#include "app/toolkit.h"
#include "core/commands.h"
#include "core/downloadend.h"
#include "links/serialcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void frmRTR::onTakeClicked()
{
    LevelSet levels{};
    for (int level = 1; level <= kLevelCount; ++level) {
        levels[level - 1] = chkLevel[level]->checkState() == Qt::Checked;
    }
    // Item k of a number list is port k; a list with nothing picked reads 0.
    if (!sendCommand(takeCommand(levels, cmbSRC->currentIndex() + 1, cmbDES->currentIndex() + 1))) {
        reportError(tr("The command could not be sent: the router link is down."));
    }
}

void frmRTR::startDownload(Download &download)
{
    // Every step is attempted; none of their failures stops the start. The names file from
    // before stays until this run's file replaces it; the last run's, if it is still being
    // written, is given up for this one.
    download.writer->cancel();
    logEvent(LogEvent::DownloadStarted,
             downloadStartedDetail(download.kind, download.startList->currentIndex() + 1,
                                   download.endList->currentIndex() + 1));
    m_names.start(download.kind, download.startList->currentIndex());
    m_state.receiveBuffer.clear();
    m_serial->clearInput();
    m_traffic->clearReceived();
    download.timer->setEnabled(true);
    QWidget *const focused = focusWidget();
    cmdSrcDownload->setEnabled(false);
    cmdDesDownload->setEnabled(false);
    keepFocusFrom(focused);
}

void frmRTR::keepReceived(const QByteArray &data)
{
    if (m_state.receiveBuffer.append(data) && m_names.dataDropped()) {
        reportUnasked(tr("The router sent more than the panel keeps during the download: the "
                         "oldest data was dropped and is missing from the names file."));
    }
}

void frmRTR::tickDownload(Download &download)
{
    if (!m_state.useTcp) {
        if (const std::optional<QByteArray> input = readSerialInput(); !input) {
            // Counts as nothing received; the run goes on.
            if (m_names.readFailed(download.kind)) {
                reportUnasked(tr("The download could not read from the serial port: it is not "
                                 "open. The names that did not arrive are missing from the file."));
            }
        } else if (!input->isEmpty()) {
            keepReceived(*input);
            m_traffic->showReceived(*input);
        }
    }
    const std::optional<QByteArray> request =
        m_names.tick(download.kind, download.endList->currentIndex());
    if (!request) {
        finishDownload(download);
    } else if (sendCommand(*request)) {
        m_names.sent(download.kind);
    } else if (m_names.sendFailed(download.kind)) {
        reportUnasked(tr("The download could not send its requests: the router link is down. "
                         "The names that were not requested are missing from the file."));
    }
}

void frmRTR::finishDownload(Download &download)
{
    download.timer->setEnabled(false);
    cmdSrcDownload->setEnabled(true);
    cmdDesDownload->setEnabled(true);
    download.writer->start(*download.file, m_state.receiveBuffer);
}

void frmRTR::onNamesFileWritten(const Download &download)
{
    const NamesFileWriter &written = *download.writer;
    // A write of the path supersedes one that waited for it; with nothing to write, that one
    // goes on waiting.
    if (written.lines() > 0) {
        m_waitingFiles.removeAll(written.path());
    }
    const DownloadReport report =
        reportDownloadEnd({written.path(), m_names.requestsSent(download.kind), written.lines(),
                           written.waiting(), written.error(), written.leftAtPath()});
    logEvent(LogEvent::DownloadEnded, report.endedDetail);
    if (report.fileEvent) {
        logEvent(*report.fileEvent, report.fileDetail);
    }
    if (written.waiting() && !report.failed) {
        reportWaiting(written.path());
    }
    if (!report.sentence.isEmpty()) {
        reportUnasked(report.sentence);
    }
    m_closeGuard->downloadEnded();
}
