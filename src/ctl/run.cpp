/*
 * Carries out one command over a serial port or TCP: start opens the link, linkUp begins the
 * command, and finish closes the link and emits done. In between, a 100 ms timer drives tick,
 * which polls serial input and sends the next take or names request; TCP data comes by signal
 * instead, and both feeds meet in arrived. Names replies gather in m_received until the requests
 * are through, and are then printed or handed to a file worker. m_finished makes the first ending
 * the only one.
 */
#include "run.h"

#include "core/downloadend.h"
#include "core/fileworker.h"
#include "core/sessionlog.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

#include <QDateTime>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#define RTR_ISATTY _isatty
#define RTR_FILENO _fileno
#else
#include <unistd.h>
#define RTR_ISATTY isatty
#define RTR_FILENO fileno
#endif

namespace {

// The panel's pace: one take or names request every 100 ms, which gives a reply a tick to come.
constexpr std::chrono::milliseconds kPace{100};
constexpr int kProgressWidth = 40;

void writeOut(QByteArrayView bytes)
{
    // The explicit length lets zero bytes through, and the flush shows a watched line at once when
    // standard output is a pipe.
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

CtlRun::CtlRun(const CtlOptions &options, SessionLog *log, QObject *parent)
    : QObject(parent), m_options(options), m_log(log)
{
    m_pace.setTimerType(Qt::PreciseTimer);
    m_pace.setInterval(kPace);
    connect(&m_pace, &QTimer::timeout, this, &CtlRun::tick);
    // The bar goes to standard error, so the terminal is looked for there: redirecting the names
    // from standard output neither hides the bar nor mixes it into them.
    m_progress = options.command == CtlCommand::Names && RTR_ISATTY(RTR_FILENO(stderr));
}

QString CtlRun::linkName() const
{
    return m_serial ? m_serial->linkName() : m_tcp->linkName();
}

void CtlRun::logEvent(LogEvent event, const QString &detail)
{
    if (m_log) {
        m_log->event(linkName(), event, detail);
    }
}

void CtlRun::start()
{
    if (m_options.serial) {
        m_serial = new SerialControl(this);
        m_serial->setPortNumber(qint16(m_options.serialPort));
        if (!m_options.serialDevice.isEmpty()) {
            m_serial->setPortNameRule([device = m_options.serialDevice](int) { return device; });
        }
        // Opening a serial port answers at once, so linkUp is called directly, whereas TCP waits
        // for connected. No data signal is connected here: tick collects the input.
        if (!m_serial->open(m_options.settings)) {
            logEvent(LogEvent::PortFailed, m_serial->errorDescription());
            finish(CtlExit::LinkFailed, m_serial->errorDescription());
            return;
        }
        logEvent(LogEvent::PortOpened);
        linkUp();
        return;
    }
    m_tcp = new TcpControl(this);
    m_tcp->setRemoteHost(m_options.host);
    m_tcp->setRemotePort(m_options.port);
    m_tcp->setConnectTimeout(m_options.timeout);
    connect(m_tcp, &TcpControl::connected, this, [this] {
        logEvent(LogEvent::Connected);
        linkUp();
    });
    connect(m_tcp, &TcpControl::dataArrived, this, [this] { arrived(m_tcp->takeData()); });
    // An ending by the router counts as a failed link even during a watch; only the wording and
    // the log event tell a close from an error.
    connect(m_tcp, &TcpControl::ended, this, [this] {
        const bool failed = m_tcp->state() == TcpState::Error;
        const QString why = failed ? m_tcp->lastError() : QStringLiteral("the router closed it");
        logEvent(failed ? LogEvent::Error : LogEvent::Closed, why);
        finish(CtlExit::LinkFailed,
               QStringLiteral("The link to the router (%1) failed: %2.").arg(linkName(), why));
    });
    logEvent(LogEvent::Connecting);
    m_tcp->connectToRouter();
}

void CtlRun::linkUp()
{
    switch (m_options.command) {
    case CtlCommand::Take:
    case CtlCommand::Takes:
        // The first take goes out without waiting for the timer. A lone take finishes inside this
        // call, and starting the timer afterwards would undo the stop made in finish.
        tick();
        if (!m_finished) {
            m_pace.start();
        }
        break;
    case CtlCommand::Names:
        logEvent(LogEvent::DownloadStarted,
                 QStringLiteral("%1 names from %2 to %3")
                     .arg(m_options.kind == NamesDownload::Kind::Source
                              ? QStringLiteral("source")
                              : QStringLiteral("destination"),
                          QString::number(m_options.first), QString::number(m_options.last)));
        // The command line counts from 1 and m_names from 0, so names 1 to 8 run from 0 to 7 here
        // and in tick.
        m_names.start(m_options.kind, m_options.first - 1);
        // Bytes left over from before the download would otherwise be counted among the names. The
        // first request leaves only at the first timer tick, after this.
        if (m_serial) {
            m_serial->clearInput();
        }
        m_pace.start();
        break;
    case CtlCommand::Send:
        // The wait runs its full length, however soon the answer comes. Only serial needs the pace
        // timer here, to collect input meanwhile.
        if (send(m_options.text)) {
            QTimer::singleShot(m_options.wait, this, [this] {
                tick(); // the serial input that came
                writeOut(m_answer);
                finish(CtlExit::Done);
            });
            if (m_serial) {
                m_pace.start();
            }
        }
        break;
    case CtlCommand::Watch:
        m_pace.start();
        break;
    }
}

// A refused send ends the run here, so callers need only stop on false. Traffic is logged once the
// link has accepted it.
bool CtlRun::send(const QByteArray &bytes)
{
    const bool sent = m_serial ? m_serial->send(bytes) : m_tcp->send(bytes);
    if (!sent) {
        finish(CtlExit::LinkFailed,
               QStringLiteral("The command could not be sent over %1.").arg(linkName()));
        return false;
    }
    if (m_log) {
        m_log->traffic(linkName(), LogDirection::Sent, bytes);
    }
    return true;
}

void CtlRun::arrived(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    if (m_log) {
        m_log->traffic(linkName(), LogDirection::Received, bytes);
    }
    switch (m_options.command) {
    case CtlCommand::Names:
        m_received.append(bytes);
        break;
    case CtlCommand::Send:
        m_answer += bytes;
        break;
    case CtlCommand::Watch: {
        const QByteArray time = QDateTime::currentDateTime()
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                    .toLatin1();
        writeOut(trafficLogLine(time, linkName(), LogDirection::Received, bytes));
        break;
    }
    default:
        break;
    }
}

void CtlRun::tick()
{
    // Input is taken before the next command goes out, so the log shows a reply that has come
    // ahead of the request that follows it.
    if (m_serial) {
        if (const std::optional<QByteArray> input = m_serial->takeInput()) {
            arrived(*input);
        }
    }
    switch (m_options.command) {
    case CtlCommand::Take:
    case CtlCommand::Takes: {
        if (m_nextRoute >= m_options.routes.size()) {
            finish(CtlExit::Done);
            return;
        }
        const Route &route = m_options.routes[m_nextRoute++];
        // Ending right after the last send spares a tick: three takes leave at about 0, 100 and
        // 200 ms, and the run ends at 200.
        if (send(takeCommand(route.levels, route.source, route.destination)) &&
            m_nextRoute >= m_options.routes.size()) {
            finish(CtlExit::Done);
        }
        break;
    }
    case CtlCommand::Names: {
        // No request means the range is through. As one tick sends at most one request, this shows
        // on a later tick than the last send, which leaves the last reply time to arrive.
        const std::optional<QByteArray> request = m_names.tick(m_options.kind, m_options.last - 1);
        if (!request) {
            finishNames();
        } else if (send(*request)) {
            m_names.sent(m_options.kind);
            showProgress();
        }
        break;
    }
    default:
        break;
    }
}

void CtlRun::showProgress()
{
    if (!m_progress) {
        return;
    }
    const int total = m_options.last - m_options.first + 1;
    const int done = m_names.requestsSent(m_options.kind);
    // Integer division rounds down: 10 of 50 requests fill 40 * 10 / 50 = 8 cells. The leading
    // carriage return redraws the same line.
    const int filled = kProgressWidth * done / total;
    std::fprintf(stderr, "\r[%s%s] %d/%d", QByteArray(filled, '#').constData(),
                 QByteArray(kProgressWidth - filled, '.').constData(), done, total);
    std::fflush(stderr);
}

void CtlRun::finishNames()
{
    // Without the stop, the next tick would come back here while the file worker is still busy.
    m_pace.stop();
    if (m_progress) {
        std::fputc('\n', stderr);
    }
    auto source = std::make_shared<NamesFileSource>(m_received);
    const qsizetype cameBack = source->totalLines();
    if (m_options.outFile.isEmpty()) {
        // One name a line: each line of the file without its CR LF, and without the line feed
        // that a router ending its replies with CR LF leaves at the start of the next.
        QByteArray file;
        while (!source->atEnd()) {
            file += source->take(ReceiveBuffer::kDefaultBlock);
        }
        QByteArray names;
        // Traced on A CR LF LF B CR LF: the first pass ends at 1 and gives A; the second begins at
        // 3, skips the stray LF and gives B, from 4 to 5. The at < end test covers an empty line,
        // and bytes after the last CR LF are left out.
        for (qsizetype at = 0, end; (end = file.indexOf("\r\n", at)) >= 0; at = end + 2) {
            const qsizetype start = at < end && file[at] == '\n' ? at + 1 : at;
            names += QByteArrayView(file).sliced(start, end - start);
            names += '\n';
        }
        writeOut(names);
        namesWritten(cameBack, false, QString());
        return;
    }
    m_files = new FileWorker(this);
    connect(m_files, &FileWorker::finished, this,
            [this, cameBack](FileWorker::Ticket, const FileWorkResult &result) {
                if (result.waiting.isEmpty()) {
                    namesWritten(cameBack, false, result.error);
                    return;
                }
                namesWritten(cameBack, true, result.error);
                connect(m_files, &FileWorker::waitingFileEnded, this,
                        [this, cameBack](const QString &, const QString &error) {
                            namesWritten(cameBack, false, error);
                        });
            });
    // With no whole line this writes nothing, as the panel does.
    m_files->writeNamesFile(m_options.outFile, source, std::make_shared<std::atomic_bool>(false));
}

// Runs once for a file that is settled at once, and twice for one that has to wait: first with
// waiting set, then with the outcome.
void CtlRun::namesWritten(qsizetype cameBack, bool waiting, const QString &error)
{
    const DownloadReport report = reportDownloadEnd(
        {m_options.outFile, m_names.requestsSent(m_options.kind), cameBack, waiting, error});
    // A file that waits ends the download; its landing is logged when it comes.
    if (!std::exchange(m_downloadEnded, true)) {
        logEvent(LogEvent::DownloadEnded, report.endedDetail);
    }
    if (waiting) {
        logEvent(LogEvent::FileWaiting, m_options.outFile);
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("The names file \"%1\" is open in another program: it is "
                                    "written as soon as that program lets it go.")
                         .arg(m_options.outFile)
                         .toUtf8()
                         .constData());
        // No finish yet: the event loop has to go on for the waiting file to be written.
        return;
    }
    if (report.fileEvent) {
        logEvent(*report.fileEvent, report.fileDetail);
    }
    finish(report.failed  ? CtlExit::LinkFailed
           : report.fewer ? CtlExit::FewerNames
                          : CtlExit::Done,
           report.sentence);
}

void CtlRun::interrupt()
{
    finish(CtlExit::Done);
}

void CtlRun::finish(CtlExit code, const QString &text)
{
    // The first ending wins: closing the link or a late timer may lead back here, and done must be
    // emitted once.
    if (std::exchange(m_finished, true)) {
        return;
    }
    m_pace.stop();
    if (m_tcp && m_tcp->state() == TcpState::Connected) {
        m_tcp->close();
        logEvent(LogEvent::Closed, QStringLiteral("by rtrctl"));
    }
    if (m_serial && m_serial->isOpen()) {
        m_serial->close();
        logEvent(LogEvent::PortClosed);
    }
    // Comes last, after the links are closed and logged, because main quits the event loop on it.
    Q_EMIT done({code, text});
}
