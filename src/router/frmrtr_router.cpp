// The window's take and name-download handlers.
#include "app/frmrtr.h"

#include "platform/filewriter.h"
#include "platform/serialcontrol.h"
#include "platform/toolkit.h"
#include "router/namesfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

void frmRTR::cmdTake_Click()
{
    std::array<bool, kLevelCount> levels{};
    for (int level = 1; level <= kLevelCount; ++level) {
        // The check boxes are indexed from 1 and the request's levels from 0. A partially checked
        // box counts as off.
        levels[level - 1] = chkLevel[level]->checkState() == Qt::Checked;
    }
    const QByteArray request = ComposeTakeRequest(levels, cmbSRC->currentText().toLatin1(),
                                                  cmbDES->currentText().toLatin1());
    if (!SendCommand(BuildTakeCommand(request))) {
        reportError(tr("The command could not be sent: the router link is down."));
    }
}

void frmRTR::startDownload(Download &download)
{
    // Every step is attempted; none of their failures stops the start.
    QFile::remove(*download.file);
    // Holds the list's zero-based row; tickDownload() adds one before it is used, so starting at
    // row 0 makes the first request number 1.
    m_global.intDownloadIndex = static_cast<qint16>(download.startList->currentIndex());
    // finishDownload() builds the names file from this buffer, so bytes left from earlier traffic
    // would end up in the file.
    m_global.strRxBuffer.clear();
    Comm->setInBufferCount(0);
    lblRX->clear();
    lblRXHex->clear();
    download.timer->setEnabled(true);
    // Both buttons go off because the two downloads share the index and the receive buffer and
    // would spoil each other's run.
    cmdSrcDownload->setEnabled(false);
    cmdDesDownload->setEnabled(false);
    download.sendFailureReported = false;
    download.readFailureReported = false;
    download.overflowReported = false;
}

void frmRTR::appendReceived(const QByteArray &data)
{
    // A true result means that old data was dropped to make room; nothing needs reporting
    // otherwise.
    if (!AppendReceived(m_global.strRxBuffer, data)) {
        return;
    }
    for (Download *download : {&m_sourceDownload, &m_destinationDownload}) {
        // An overflow matters just while a download is running, and is reported once per run
        // rather than at each arrival.
        if (download->timer->isActive() && !download->overflowReported) {
            download->overflowReported = true;
            reportError(tr("The router sent more than the panel keeps during the download: the "
                           "oldest data was dropped and is missing from the names file."));
        }
    }
}

// One timer tick: collect what has arrived, then either finish or send the next request. Reading
// first means that the tick after the last request still picks up its reply. With start row 0 and
// end row 2, the ticks send requests 1, 2 and 3, and the fourth finishes because 4 > 2 + 1.
void frmRTR::tickDownload(Download &download)
{
    ++m_global.intDownloadIndex;
    // Over TCP the serial control is not read here; the tick then just paces the requests.
    if (!m_global.blnUseTCP) {
        const std::optional<QByteArray> input = Comm->Input();
        if (!input) {
            // Counts as nothing received; the run goes on.
            if (!download.readFailureReported) {
                download.readFailureReported = true;
                reportError(tr("The download could not read from the serial port: it is not "
                               "open. The names that did not arrive are missing from the file."));
            }
        } else if (!input->isEmpty()) {
            appendReceived(*input);
            ShowReceived(*input);
        }
    }
    // The end row is read again on each tick, so changing the list during a run moves its end. A
    // start row beyond the end row finishes on the first tick without a request.
    if (m_global.intDownloadIndex > download.endList->currentIndex() + 1) {
        finishDownload(download);
        return;
    }
    // SendCommand() stands first in the condition so that later requests are still tried after a
    // failure has been reported.
    if (!SendCommand(download.request(m_global.intDownloadIndex)) &&
        !download.sendFailureReported) {
        download.sendFailureReported = true;
        reportError(tr("The download could not send its requests: the router link is down. "
                       "The names that were not requested are missing from the file."));
    }
}

void frmRTR::finishDownload(Download &download)
{
    download.timer->setEnabled(false);
    cmdSrcDownload->setEnabled(true);
    cmdDesDownload->setEnabled(true);
    const std::optional<QByteArray> contents = NamesFileContents(m_global.strRxBuffer);
    if (!contents) {
        // Without a carriage return there are no names to write, and startDownload() has already
        // tried to remove the previous file.
        return;
    }
    QString why;
    if (!writeFileAtomically(*download.file, *contents, &why)) {
        reportError(tr("The names file \"%1\" could not be written: %2").arg(*download.file, why));
    }
}
