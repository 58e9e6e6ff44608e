/*
 * Runs a names download as a chain of timer ticks: start() empties the shared buffer and enables
 * the timer, each tick() takes in serial input and sends the next request, and when no request is
 * left finish() hands the buffer to the writer. The writer's finished signal leads to written(),
 * which logs and reports the outcome. Both kinds fill the same buffer, which is why a start
 * disables both buttons. A failed read or send does not end a run.
 */
#include "app/namedownloads.h"

#include "core/downloadend.h"
#include "core/namesfilewriter.h"
#include "core/receivebuffer.h"

#include <QComboBox>
#include <QPushButton>

NameDownloads::NameDownloads(Controls sources, Controls destinations, ReceiveBuffer &buffer,
                             Needs needs, QObject *parent)
    : QObject(parent), m_sources(sources), m_destinations(destinations), m_buffer(buffer),
      m_needs(std::move(needs))
{
    for (const Kind kind : {Kind::Source, Kind::Destination}) {
        connect(controls(kind).timer, &QTimer::timeout, this, [this, kind] { tick(kind); });
        connect(controls(kind).writer, &NamesFileWriter::finished, this,
                [this, kind] { written(kind); });
    }
}

void NameDownloads::start(Kind kind)
{
    // Every step is attempted; none of their failures stops the start. The names file from
    // before stays until this run's file replaces it; the last run's, if it is still being
    // written, is given up for this one.
    Controls &run = controls(kind);
    run.writer->cancel();
    m_needs.log(LogEvent::DownloadStarted,
                downloadStartedDetail(kind, run.startList->currentIndex() + 1,
                                      run.endList->currentIndex() + 1));
    // The run is given the list's index, counted from 0, while the log line above gives numbers
    // from 1: index 4 is logged as 5.
    m_runs.start(kind, run.startList->currentIndex());
    // Bytes left from an earlier run would otherwise end up in this run's file.
    m_buffer.clear();
    m_needs.clearInput();
    run.timer->setEnabled(true);
    m_sources.button->setEnabled(false);
    m_destinations.button->setEnabled(false);
}

bool NameDownloads::running() const
{
    return m_runs.running(Kind::Source) || m_runs.running(Kind::Destination);
}

void NameDownloads::keep(const QByteArray &data)
{
    if (m_buffer.append(data) && m_runs.dataDropped()) {
        m_needs.report(tr("The router sent more than the panel keeps during the download: the "
                          "oldest data was dropped and is missing from the names file."));
    }
}

// finish() is not reached from here, so what the buffer holds is not handed to a writer, and the
// buttons stay disabled.
void NameDownloads::stop()
{
    for (const Kind kind : {Kind::Source, Kind::Destination}) {
        controls(kind).timer->setEnabled(false);
        m_runs.stop(kind);
    }
    m_needs.log(LogEvent::DownloadEnded, tr("stopped by the close; no file written"));
}

bool NameDownloads::writing() const
{
    return m_sources.writer->busy() || m_destinations.writer->busy();
}

void NameDownloads::tick(Kind kind)
{
    if (m_needs.overSerial()) {
        // No value means the port is not open; an empty array means nothing came, and is no
        // failure.
        if (const std::optional<QByteArray> input = m_needs.readSerial(); !input) {
            // Counts as nothing received; the run goes on.
            if (m_runs.readFailed(kind)) {
                m_needs.report(tr("The download could not read from the serial port: it is not "
                                  "open. The names that did not arrive are missing from the "
                                  "file."));
            }
        } else if (!input->isEmpty()) {
            keep(*input);
            m_needs.showReceived(*input);
        }
    }
    // The end list is read at each tick, so a change made during the run reaches m_runs at the
    // next one.
    const std::optional<QByteArray> request =
        m_runs.tick(kind, controls(kind).endList->currentIndex());
    if (!request) {
        finish(kind);
    } else if (m_needs.send(*request)) {
        m_runs.sent(kind);
    } else if (m_runs.sendFailed(kind)) {
        m_needs.report(tr("The download could not send its requests: the router link is down. "
                          "The names that were not requested are missing from the file."));
    }
}

void NameDownloads::finish(Kind kind)
{
    Controls &run = controls(kind);
    run.timer->setEnabled(false);
    m_sources.button->setEnabled(true);
    m_destinations.button->setEnabled(true);
    run.writer->start(*run.file, m_buffer);
}

void NameDownloads::written(Kind kind)
{
    const NamesFileWriter &writer = *controls(kind).writer;
    // A write of the path supersedes one that waited for it; with nothing to write, that one
    // goes on waiting.
    if (writer.lines() > 0) {
        m_needs.fileSuperseded(writer.path());
    }
    const DownloadReport report =
        reportDownloadEnd({writer.path(), m_runs.requestsSent(kind), writer.lines(),
                           writer.waiting(), writer.error(), writer.leftAtPath()});
    m_needs.log(LogEvent::DownloadEnded, report.endedDetail);
    if (report.fileEvent) {
        m_needs.log(*report.fileEvent, report.fileDetail);
    }
    // Comes after fileSuperseded() above: that drops the path from the window's waiting files, so
    // the other order would lose a file that still waits.
    if (writer.waiting() && !report.failed) {
        m_needs.fileWaits(writer.path());
    }
    if (!report.sentence.isEmpty()) {
        m_needs.report(report.sentence);
    }
    // Last, since a close that waited may go ahead on it: the log and the reports are done by
    // then.
    m_needs.ended();
}
