/*
 * Carries out one rtrctl command over a TCP or serial link and ends it with a single done().
 * start() opens the link, linkUp() begins the command, and m_pace then drives tick(), which polls
 * serial input and sends the next take or name request. Bytes handed over by send() wait in
 * m_unwritten until onBytesWritten() sees them leave, so that counts and log lines speak of what
 * was written, not of what was queued. Received bytes go through arrived() to the log and then to
 * the names buffer or standard output. Each way to end goes through finish(), where the first call
 * decides the exit code and later ones are ignored.
 */
#include "run.h"

#include "core/commands.h"
#include "core/downloadend.h"
#include "core/fileworker.h"
#include "core/numbertext.h"
#include "core/sessionlog.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

#include <QDateTime>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#define RTR_ISATTY _isatty
#define RTR_FILENO _fileno
#else
#include <unistd.h>
#define RTR_ISATTY isatty
#define RTR_FILENO fileno
#endif

namespace {

constexpr int kProgressWidth = 40;

// Router bytes as a terminal may show them: escaped as in the session log, so that no control
// sequence reaches it, with a line break kept after each line feed.
QByteArray forTerminal(QByteArrayView bytes)
{
    // Splits at each line feed and shows it twice, as the visible characters \n and as a real line
    // break. The bytes "A", LF, "B" become "A\n" on one line and "B" on the next. What follows the
    // last line feed gets no break of its own.
    QByteArray shown;
    for (qsizetype end; (end = bytes.indexOf('\n')) >= 0; bytes = bytes.sliced(end + 1)) {
        shown += escapedLogText(bytes.first(end));
        shown += "\\n\n";
    }
    shown += escapedLogText(bytes);
    return shown;
}

// The router's bytes go out as they came: Windows' text mode would turn each LF into CR LF.
void writeStandardOutputAsBytes()
{
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// The count in m_takesWritten rests on this prefix: it must match what takeCommand() builds, or
// takes that left would not be counted.
bool isTakeCommand(QByteArrayView bytes)
{
    return bytes.startsWith(".S");
}

} // namespace

// m_pace repeats; the other three timers fire once per start. m_options.timeout bounds both the
// TCP connect and each stall in writing.
CtlRun::CtlRun(const CtlOptions &options, SessionLog *log, QObject *parent)
    : QObject(parent), m_options(options), m_log(log)
{
    m_pace.setTimerType(Qt::PreciseTimer);
    m_pace.setInterval(kRequestPace);
    connect(&m_pace, &QTimer::timeout, this, &CtlRun::tick);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kRequestPace);
    // The order matters. tick() collects the last serial bytes, then checkLinkEnded() may end the
    // run as failed through linkEnded(). In that case m_finished is already set and the
    // finish(Done) after it does nothing.
    connect(&m_settle, &QTimer::timeout, this, [this] {
        tick(); // a serial reply that came meanwhile, for the log
        checkLinkEnded();
        finish(CtlExit::Done);
    });
    m_writeBound.setSingleShot(true);
    m_writeBound.setInterval(m_options.timeout);
    // Fires when nothing has left for a whole time-out, since onBytesWritten() restarts the timer
    // on each part that leaves.
    connect(&m_writeBound, &QTimer::timeout, this, [this] {
        finish(CtlExit::Failed,
               QStringLiteral("The link to the router (%1) took nothing more for %2 ms: %3")
                   .arg(linkName(), QString::number(m_options.timeout.count()),
                        m_options.command == CtlCommand::Send ? QStringLiteral("the command was "
                                                                               "not sent.")
                                                              : takesDone()));
    });
    // Has no interval here: linkUp() gives it m_options.wait when the command has left.
    m_answerWait.setSingleShot(true);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        tick(); // the serial input that came
        checkLinkEnded();
        finish(CtlExit::Done);
    });
    // The bar is redrawn in place with carriage returns, so it is shown only when standard error
    // is a terminal.
    m_progress = options.command == CtlCommand::Names && RTR_ISATTY(RTR_FILENO(stderr));
    m_terminal = RTR_ISATTY(RTR_FILENO(stdout));
    // Only a send to a file or pipe is switched to bytes. The names list and the watch lines are
    // text made here and keep the platform's line ends.
    if (options.command == CtlCommand::Send && !m_terminal) {
        writeStandardOutputAsBytes();
    }
}

// Needs start() to have made the link: exactly one of m_serial and m_tcp is set, and it stays set
// after the link ends, so that closing messages can still name it.
QString CtlRun::linkName() const
{
    return m_serial ? m_serial->linkName() : m_tcp->linkName();
}

void CtlRun::logEvent(LogEvent event, const QString &detail)
{
    if (m_log) {
        m_log->writeEvent(linkName(), event, detail);
    }
}

// Flushes on each call, so that output appears as it comes and a full disk or closed pipe is
// noticed now. On false the run has already been finished as failed, and the caller has nothing
// more to report.
bool CtlRun::writeOut(QByteArrayView bytes)
{
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    finish(CtlExit::Failed, QStringLiteral("Standard output cannot be written: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

// done() can be emitted before this returns, for example when the serial port does not open, so
// whoever needs it must connect to it first.
void CtlRun::start()
{
    if (m_options.serial) {
        m_serial = new SerialControl(this);
        m_serial->setPortNumber(qint16(m_options.serialPort));
        if (!m_options.serialDevice.isEmpty()) {
            m_serial->setDevice(m_options.serialDevice);
        }
        connect(m_serial, &SerialControl::bytesWritten, this, &CtlRun::onBytesWritten);
        connect(m_serial, &SerialControl::failed, this, [this] {
            // Read first, so that these bytes reach the log and the names count before linkEnded()
            // words its message.
            tick(); // what it had received before it failed
            logEvent(LogEvent::PortFailed, m_serial->closeReason());
            linkEnded(m_serial->closeReason());
        });
        // Opening a serial port gives its result at once, so linkUp() follows directly. The TCP
        // branch below instead waits for the connected signal.
        if (!m_serial->open(m_options.settings)) {
            logEvent(LogEvent::PortFailed, m_serial->errorDescription());
            finish(CtlExit::Failed, m_serial->errorDescription());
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
    connect(m_tcp, &TcpControl::bytesWritten, this, &CtlRun::onBytesWritten);
    connect(m_tcp, &TcpControl::dataArrived, this, [this] { arrived(m_tcp->takeData()); });
    connect(m_tcp, &TcpControl::ended, this, [this] {
        // The state tells an error from an orderly close by the router. Both end the run as
        // failed, with a different log event and reason.
        const bool failed = m_tcp->state() == TcpState::Error;
        const QString why = failed ? m_tcp->lastError() : QStringLiteral("the router closed it");
        logEvent(failed ? LogEvent::Error : LogEvent::Closed, why);
        linkEnded(why);
    });
    logEvent(LogEvent::Connecting);
    m_tcp->connectToRouter();
}

void CtlRun::linkUp()
{
    // Set before anything is sent, because tick() sends nothing while it is false. linkEnded()
    // also uses it to tell a link that ended from one that never came up.
    m_linkUp = true;
    switch (m_options.command) {
    case CtlCommand::Take:
    case CtlCommand::Takes:
        if (m_options.routes.empty()) {
            finish(CtlExit::Done); // a file of comments: nothing to send
            return;
        }
        // The first take goes out now rather than a pace later. With three routes the others
        // follow at one and two paces. With one route m_nextRoute is already 1 here, so the pace
        // timer is not started.
        tick();
        if (!m_finished && m_nextRoute < m_options.routes.size()) {
            m_pace.start();
        }
        break;
    case CtlCommand::Names:
        logEvent(LogEvent::DownloadStarted,
                 downloadStartedDetail(m_options.kind, m_options.first, m_options.last));
        // The options count names from 1 and NamesDownload from 0: names 1 to 50 are asked for as
        // 0 to 49. tick() takes one off the last in the same way.
        m_names.start(m_options.kind, m_options.first - 1);
        // Input that came before the first request would otherwise be added to m_received and
        // counted as names.
        if (m_serial) {
            m_serial->clearInput();
        }
        m_pace.start();
        break;
    case CtlCommand::Send:
        if (send(m_options.text)) {
            // The wait for an answer starts when the command has left, so a slow link does not use
            // it up.
            whenWritten([this] { m_answerWait.start(m_options.wait); });
            // Serial input is only read by tick(), so the pace timer must run during the wait. TCP
            // announces its data with dataArrived.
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

// Names the link and the reason, then adds how far the command got if the link had been up. It may
// also be called once the run is over, when finish() drops the text.
void CtlRun::linkEnded(const QString &why)
{
    const QString ended = m_linkUp ? QStringLiteral("The link to the router (%1) ended: %2.")
                                   : QStringLiteral("The link to the router (%1) failed: %2.");
    QString text = ended.arg(linkName(), why);
    switch (m_options.command) {
    case CtlCommand::Take:
    case CtlCommand::Takes:
        if (m_linkUp) {
            text += u' ' + takesDone();
        }
        break;
    case CtlCommand::Names:
        if (m_linkUp) {
            text += QStringLiteral(" The download stopped after %1").arg(namesDone());
        }
        break;
    case CtlCommand::Send:
    case CtlCommand::Watch:
        break;
    }
    finish(CtlExit::Failed, text);
}

QString CtlRun::takesDone() const
{
    const int total = int(m_options.routes.size());
    // All takes have left but the run is ending anyway, so the pace of waiting after the last one
    // was not completed. The sentence therefore leaves open whether the router took it.
    if (m_takesWritten == total) {
        return total == 1 ? QStringLiteral("The take was sent, but the link did not stay up a "
                                           "pace (%1 ms) after it: it may not have been taken.")
                                .arg(kRequestPace.count())
                          : QStringLiteral("All %1 takes were sent, but the link did not stay up "
                                           "a pace (%2 ms) after the last: it may not have been "
                                           "taken.")
                                .arg(QString::number(total), QString::number(kRequestPace.count()));
    }
    if (total == 1) {
        return QStringLiteral("The take was not sent.");
    }
    // Counts takes that left, not takes handed over: with three routes, two written and one still
    // queued, it says "2 of 3 takes were sent."
    return QStringLiteral("%1 of %2 takes were sent.")
        .arg(QString::number(m_takesWritten), QString::number(total));
}

// Counts the names in what has been received so far, not the requests. For names 11 to 60 the
// number asked for is 60 - 11 + 1 = 50.
QString CtlRun::namesDone() const
{
    const qsizetype came = NamesFileSource(m_received).totalLines();
    const int asked = m_options.last - m_options.first + 1;
    const QString where = m_options.outFile.isEmpty()
                              ? QStringLiteral("no names were written")
                              : QStringLiteral("no file was written, and any file at \"%1\" is "
                                               "the one from before")
                                    .arg(m_options.outFile);
    return QStringLiteral("%1 of %2 names: %3.")
        .arg(QString::number(came), QString::number(asked), where);
}

// Queues the bytes on the link and remembers them until they leave. On false the run has been
// finished, so callers must not go on with the command.
bool CtlRun::send(const QByteArray &bytes)
{
    const bool sent = m_serial ? m_serial->send(bytes) : m_tcp->send(bytes);
    // A close reason means that the port itself failed, so the run ends with that reason instead
    // of a general refusal.
    if (!sent && m_serial && !m_serial->closeReason().isEmpty()) {
        linkEnded(m_serial->closeReason()); // the port failed before its failure was read
        return false;
    }
    if (!sent) {
        finish(CtlExit::Failed, QStringLiteral("The command could not be sent over %1. %2")
                                    .arg(linkName(), m_options.command == CtlCommand::Take ||
                                                             m_options.command == CtlCommand::Takes
                                                         ? takesDone()
                                                         : QString())
                                    .trimmed());
        return false;
    }
    // Each entry keeps its end position in the whole stream. Commands of 10 and 12 bytes get the
    // ends 10 and 22.
    m_handed += bytes.size();
    m_unwritten.push_back({bytes, m_handed});
    return true;
}

qint64 CtlRun::bytesToWrite() const
{
    return m_serial ? m_serial->bytesToWrite() : m_tcp->bytesToWrite();
}

// The link may report a command in parts or several commands together, so the total is compared
// with each entry's end. With the ends 10 and 22, a total of 15 releases the first command only.
void CtlRun::onBytesWritten(qint64 bytes)
{
    m_written += bytes;
    // A command is sent once its last byte has left: only then is it logged and counted.
    while (!m_unwritten.empty() && m_unwritten.front().end <= m_written) {
        const QByteArray command = std::move(m_unwritten.front().bytes);
        m_unwritten.pop_front();
        if (m_log) {
            m_log->traffic(linkName(), LogDirection::Sent, command);
        }
        if (isTakeCommand(command)) {
            ++m_takesWritten;
        }
    }
    if (m_afterWritten && m_unwritten.empty()) {
        m_writeBound.stop();
        // The callback is taken out of m_afterWritten before it runs, so it runs once and may
        // itself call whenWritten().
        std::exchange(m_afterWritten, nullptr)();
    } else if (m_afterWritten) {
        m_writeBound.start(); // it is moving: the bound is on a stall
    }
}

// There is room for one callback, and a later call replaces the one that waits. interrupt() relies
// on this: its report takes the place of the normal ending of a take or a send.
void CtlRun::whenWritten(std::function<void()> then)
{
    if (m_unwritten.empty()) {
        then();
        return;
    }
    m_afterWritten = std::move(then);
    m_writeBound.start();
}

// Logs first, whatever the command, then uses the bytes. Replies to take and takes go to the log
// alone.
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
        // A true result means that older data was pushed out to make room. namesWritten() then
        // reports the loss.
        if (m_received.append(bytes)) {
            m_namesDropped = true;
        }
        break;
    case CtlCommand::Send:
        // Streamed as it comes, so a router that talks for the whole wait costs no memory.
        writeOut(m_terminal ? forTerminal(bytes) : bytes);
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

// One beat of the run, also called outside m_pace to collect late serial input. The input is read
// before the checks below because arrived() can itself finish the run, when standard output fails.
void CtlRun::tick()
{
    if (m_serial) {
        if (const std::optional<QByteArray> input = m_serial->takeInput()) {
            arrived(*input);
        }
        if (m_serial->takeDroppedCount() > 0 && m_options.command == CtlCommand::Names) {
            m_namesDropped = true;
        }
    }
    if (m_finished || !m_linkUp) {
        return;
    }
    switch (m_options.command) {
    case CtlCommand::Take:
    case CtlCommand::Takes: {
        // Needed because the settle timer calls tick() once more after the last take.
        if (m_nextRoute >= m_options.routes.size()) {
            return;
        }
        const Route &route = m_options.routes[m_nextRoute++];
        // After the last take the pace stops, and the run goes on through whenWritten() and
        // takesWritten(): the bytes must leave first, and only then does the settling time start.
        if (send(takeCommand(route.levels, route.source, route.destination)) &&
            m_nextRoute >= m_options.routes.size()) {
            m_pace.stop();
            whenWritten([this] { takesWritten(); });
        }
        break;
    }
    case CtlCommand::Names: {
        const std::optional<QByteArray> request = m_names.tick(m_options.kind, m_options.last - 1);
        // No request means that the download is over. Otherwise the request is marked as sent only
        // once the link has taken it, so requestsSent() leaves out a refused one.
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

void CtlRun::takesWritten()
{
    // A router that closes or resets at once may have taken nothing: the link must stay up a
    // pace after the last take, which also gives its reply time to come for the log.
    m_settle.start();
}

// The callers go straight on to finish(Done), so this works only while checkEnded() emits ended()
// before it returns.
void CtlRun::checkLinkEnded()
{
    if (m_tcp) {
        m_tcp->checkEnded();
    }
}

void CtlRun::showProgress()
{
    if (!m_progress) {
        return;
    }
    const int total = m_options.last - m_options.first + 1;
    const int done = m_names.requestsSent(m_options.kind);
    // Shows requests sent, not names received, rounded down: 25 of 50 fills 40 * 25 / 50 = 20
    // places, and 1 of 50 fills none. The last name must not be below the first, or the total
    // could be zero.
    const int filled = kProgressWidth * done / total;
    std::fprintf(stderr, "\r[%s%s] %d/%d", QByteArray(filled, '#').constData(),
                 QByteArray(kProgressWidth - filled, '.').constData(), done, total);
    std::fflush(stderr);
}

void CtlRun::finishNames()
{
    m_pace.stop();
    if (m_progress) {
        std::fputc('\n', stderr);
    }
    auto source = std::make_shared<NamesFileSource>(m_received);
    // Counted before the names are taken or the source is handed to the worker, and kept by value
    // for the callbacks below.
    const qsizetype cameBack = source->totalLines();
    if (m_options.outFile.isEmpty()) {
        QByteArray names;
        int number = m_options.first;
        for (const QByteArray &name : source->takeNames()) {
            if (m_options.numbered) {
                names += routerNumberText(number++).toLatin1() + '\t';
            }
            // Names are escaped for a terminal only; a file or pipe gets them as the router sent
            // them.
            names += m_terminal ? escapedLogText(name) : name;
            names += '\n';
        }
        if (writeOut(names)) {
            namesWritten(cameBack, false, QString());
        }
        return;
    }
    m_files = new FileWorker(this);
    connect(m_files, &FileWorker::finished, this,
            [this, cameBack](FileWorker::Ticket, const FileWorkResult &result) {
                // A path in waiting means that another program holds the target file. Then this is
                // only the first of two reports, and waitingFileEnded brings the second, which
                // ends the run.
                if (result.waiting.isEmpty()) {
                    namesWritten(cameBack, false, result.error, result.left);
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

// Called once, or twice when the file has to wait. A call with waiting set logs and tells the user
// but does not finish, so the program stays up until the file's fate is known.
void CtlRun::namesWritten(qsizetype cameBack, bool waiting, const QString &error, PathEntry left)
{
    const DownloadReport report = reportDownloadEnd(
        {m_options.outFile, m_names.requestsSent(m_options.kind), cameBack, waiting, error, left});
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
        return;
    }
    if (report.fileEvent) {
        logEvent(*report.fileEvent, report.fileDetail);
    }
    QString text = report.sentence;
    // A failure to write outranks lost data, so the loss is then left out of the message.
    if (m_namesDropped && !report.failed) {
        const QString lost = QStringLiteral(
            "The router sent more than rtrctl keeps during a download: the oldest data was "
            "dropped, and the names in it are missing.");
        logEvent(LogEvent::Message, lost);
        text = text.isEmpty() ? lost : lost + u' ' + text;
    }
    // Failure comes first, then missing names. Dropped data gives FewerNames even when the report
    // itself does not find too few.
    finish(report.failed                    ? CtlExit::Failed
           : report.fewer || m_namesDropped ? CtlExit::FewerNames
                                            : CtlExit::Done,
           text);
}

// Must be called from the event loop and not from inside a signal handler, because it allocates,
// logs and emits signals.
void CtlRun::interrupt(int signal)
{
    if (m_finished) {
        return;
    }
    const CtlExit code = signal == SIGTERM ? CtlExit::Terminated : CtlExit::Interrupted;
    if (m_options.command == CtlCommand::Watch) {
        finish(CtlExit::Done);
        return;
    }
    // m_writeBound is left alone, since it still bounds the wait for queued bytes below.
    m_pace.stop();
    m_settle.stop();
    m_answerWait.stop();
    // The text is built when this runs, after the queue has emptied, so it includes takes that
    // left after the signal.
    const auto report = [this, code] {
        QString text = QStringLiteral("Interrupted: nothing was sent; the link was not up.");
        if (m_linkUp) {
            switch (m_options.command) {
            case CtlCommand::Take:
            case CtlCommand::Takes:
                text = QStringLiteral("Interrupted: %1").arg(takesDone());
                // takesDone() would say here that the link did not stay up, which is not why the
                // run stops.
                if (m_takesWritten == int(m_options.routes.size())) {
                    text = QStringLiteral("Interrupted after the last take was sent.");
                }
                break;
            case CtlCommand::Names:
                text = QStringLiteral("Download interrupted after %1").arg(namesDone());
                break;
            default:
                text = QStringLiteral("Interrupted: the command was sent; what came back by then "
                                      "was written out.");
                break;
            }
        }
        logEvent(LogEvent::Message, text);
        finish(code, text);
    };
    // What was handed to the link goes out first, so the count said is the count sent.
    if (m_linkUp && !m_unwritten.empty()) {
        whenWritten(report);
    } else {
        report();
    }
}

void CtlRun::finish(CtlExit code, const QString &text)
{
    // Closing the link below may bring its end signal back through linkEnded() to here. The flag
    // is set first, so such a call changes nothing and done() is emitted once.
    if (std::exchange(m_finished, true)) {
        return;
    }
    m_pace.stop();
    m_settle.stop();
    m_writeBound.stop();
    m_answerWait.stop();
    if (m_tcp && m_tcp->state() == TcpState::Connected) {
        m_tcp->close();
        logEvent(LogEvent::Closed, QStringLiteral("by rtrctl"));
    }
    if (m_serial && m_serial->isOpen()) {
        m_serial->close();
        logEvent(LogEvent::PortClosed);
    }
    // Comes last, when the timers are stopped, an open link is closed and its closing is logged.
    Q_EMIT done({code, text});
}
