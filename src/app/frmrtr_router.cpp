// The window's take and name-download handlers.
#include "app/frmrtr.h"

#include "app/toolkit.h"
#include "core/commands.h"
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
    // Every step is attempted; none of their failures stops the start. The last run's file, if
    // it is still being written, is given up: the start removes it in any case.
    download.writer->discard(*download.file);
    logEvent(
        QStringLiteral("download started"),
        tr("%1 names from %2 to %3")
            .arg(download.kind == NamesDownload::Kind::Source ? tr("source") : tr("destination"),
                 download.startList->currentText(), download.endList->currentText()));
    m_names.start(download.kind, download.startList->currentIndex());
    m_state.receiveBuffer.clear();
    m_serial->clearInput();
    clearReceivedLabels();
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
            showReceived(*input);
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

void frmRTR::namesFileWritten(const Download &download)
{
    const NamesFileWriter &written = *download.writer;
    const int asked = m_names.requestsSent(download.kind);
    // What the start could not remove is still at the path: the operator must not take it for
    // this download's names.
    const PathEntry left = written.leftAtPath();
    // A write of the path supersedes one that waited for it.
    m_waitingFiles.removeAll(written.path());
    logEvent(QStringLiteral("download ended"),
             tr("%1 names asked, %2 came back")
                 .arg(QString::number(asked), QString::number(written.lines())));
    if (!written.error().isEmpty()) {
        logEvent(QStringLiteral("file failed"),
                 written.path() + QStringLiteral(": ") + written.error());
    } else if (written.waiting()) {
        reportWaiting(written.path());
    } else if (written.hadFile()) {
        logEvent(QStringLiteral("file written"), written.path());
    } else {
        logEvent(QStringLiteral("no file"), written.path());
    }
    if (!written.error().isEmpty()) {
        QString old;
        if (left == PathEntry::File) {
            old = tr(" The file at that path is the one from before this download: it could not be "
                     "removed either.");
        } else if (left == PathEntry::Folder) {
            old = tr(" A folder stands at that path.");
        }
        reportUnasked(tr("The names file \"%1\" could not be written: %2.%3")
                          .arg(written.path(), written.error(), old));
    } else if (written.lines() < asked) {
        QString where;
        if (written.hadFile()) {
            where = tr("%1 holds them.").arg(written.path());
        } else if (left == PathEntry::File) {
            where = tr("No file was written: the file at %1 is the one from before this download, "
                       "which could not be removed.")
                        .arg(written.path());
        } else if (left == PathEntry::Folder) {
            where = tr("No file was written: a folder stands at %1.").arg(written.path());
        } else {
            where = tr("No file was written.");
        }
        reportUnasked(tr("The download asked for %1 names and %2 came back, each ended by a "
                         "carriage return. %3")
                          .arg(QString::number(asked), QString::number(written.lines()), where));
    }
}
