// A simulated router for trying the panel and for its end-to-end tests. See --help.
#include "link.h"
#include "protocol.h"
#include "system.h"

#include "core/serialsettings.h"
#include "links/serialline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kUsageError = 2;
constexpr int kRunError = 1;
constexpr quint16 kTelnetPort = 23;
constexpr int kNoiseTickMs = 5;
// A client that reads nothing is not kept at any cost: past this many unsent bytes it is
// dropped. Unasked traffic waits for a client whose queue holds more than kNoiseBacklog.
constexpr qint64 kMaxUnsent = qint64(16) * 1024 * 1024;
constexpr qint64 kNoiseBacklog = qint64(4) * 1024 * 1024;
// Fair to every client: a turn of the event loop reads at most kTurnBytes of one client before
// the next; a client with more than kReadBacklog of replies unsent is not read until it takes
// them, and dropped when it takes none for a while (kStallMs unless set); Qt keeps at most
// kSocketBuffer of a client's input, the rest waits in the system.
constexpr qint64 kTurnBytes = 4096;
constexpr qint64 kReadBacklog = qint64(256) * 1024;
constexpr qint64 kSocketBuffer = qint64(64) * 1024;
constexpr qint64 kStallMs = 5000;
// A client sending more commands than this in a second has the rest counted, not printed.
constexpr int kPrintedPerSecond = 20;
constexpr int kHousekeepingMs = 1000;
// Out of descriptors, accepting waits this long, or until a client leaves.
constexpr int kAcceptPauseMs = 200;
constexpr int kPendingConnections = 30; // QTcpServer's default
// Connections the system holds before the simulator takes them; past it a new client's SYN is
// dropped and retried a second later. Clients that connect and leave in a tight loop outrun
// Qt's 50.
constexpr int kListenBacklog = 1024;
// Names files are a few dozen bytes a line; anything much larger is not a names file.
constexpr qint64 kMaxNamesFile = qint64(1) * 1024 * 1024;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString &line)
{
    out() << line << Qt::endl;
}

[[noreturn]] void usageError(const QString &why)
{
    std::fprintf(stderr, "rtrsim: %s\nTry 'rtrsim --help'.\n", qPrintable(why));
    std::exit(kUsageError);
}

[[noreturn]] void runError(const QString &why)
{
    std::fprintf(stderr, "rtrsim: %s\n", qPrintable(why));
    std::exit(kRunError);
}

// One connection or serial line: its command stream and what goes back.
struct Session
{
    QString name;
    CommandReader reader;
    Outbox *outbox = nullptr;
    // Bytes written to the link and not yet gone.
    std::function<qint64()> unsent = [] { return qint64(0); };
    // Reads at most the bytes asked for from the link; how many wait there.
    std::function<QByteArray(qint64)> read;
    std::function<qint64()> waiting = [] { return qint64(0); };
    // Closes the link at once, whatever is unsent.
    std::function<void()> drop = [] {};
    QElapsedTimer stalled; // since its backlog stopped its reading
    int commands = 0;
    bool closing = false;
    bool queued = false;
    int printed = 0;   // commands printed in this second
    int unprinted = 0; // and those only counted
};

class Simulator : public QObject
{
    Q_OBJECT
public:
    Simulator(const FaultOptions &faults, bool quiet) : m_faults(faults), m_quiet(quiet)
    {
        connect(&m_turn, &QTimer::timeout, this, &Simulator::serveTurn);
        connect(&m_housekeeping, &QTimer::timeout, this, &Simulator::housekeeping);
    }

    SimRouter router;
    void setStallTimeout(int ms) { m_stallMs = ms; }
    // Answers from a session log first.
    void setReplay(ReplayScript script) { m_replay = std::move(script); }

    std::shared_ptr<Session> open(const QString &name, Outbox::Writer write, Outbox::Closer close,
                                  std::function<qint64()> unsent = {})
    {
        auto session = std::make_shared<Session>();
        session->name = name;
        if (unsent) {
            session->unsent = std::move(unsent);
        }
        session->outbox = new Outbox(m_faults, std::move(write), std::move(close), this);
        m_sessions.append(session);
        if (!m_housekeeping.isActive()) {
            m_housekeeping.start(kHousekeepingMs);
        }
        say(QStringLiteral("%1: connected").arg(name));
        if (m_noise) {
            m_noise->start(kNoiseTickMs); // unasked traffic begins with the first link
            m_noise = nullptr;
        }
        return session;
    }

    void closed(const std::shared_ptr<Session> &session)
    {
        say(QStringLiteral("%1: closed").arg(session->name));
        session->closing = true;
        session->outbox->deleteLater();
        m_sessions.removeAll(session);
        m_ready.removeAll(session);
        if (m_sessions.isEmpty()) {
            m_housekeeping.stop();
        }
    }

    void received(Session &session, const QByteArray &bytes)
    {
        for (const QByteArray &command : session.reader.feed(bytes)) {
            if (session.closing) {
                return; // dropped while answering an earlier command
            }
            if (!m_quiet && session.printed < kPrintedPerSecond) {
                say(QStringLiteral("%1 <- %2").arg(session.name, describeBytes(command)));
                ++session.printed;
            } else if (!m_quiet) {
                ++session.unprinted;
            }
            session.outbox->reply(answer(command));
            if (m_faults.closeAfter > 0 && ++session.commands >= m_faults.closeAfter) {
                say(QStringLiteral("%1: closing after %2 commands")
                        .arg(session.name)
                        .arg(session.commands));
                session.closing = true;
                session.outbox->closeWhenSent();
                return;
            }
        }
    }

    QByteArray answer(const QByteArray &command)
    {
        if (m_replay) {
            if (std::optional<QByteArray> recorded = m_replay->answer(command)) {
                say(QStringLiteral("replay: answered %1 from the log").arg(describeBytes(command)));
                return *recorded;
            }
            say(QStringLiteral("replay: %1 has no answer left in the log: the usual answer")
                    .arg(describeBytes(command)));
        }
        return router.answer(command, [](char level, int dest, int source) {
            say(QStringLiteral("crosspoint %1: destination %2 <- source %3")
                    .arg(QString(QChar::fromLatin1(level)), QString::number(dest),
                         QString::number(source)));
        });
    }

    // The link has input for a turn of its own (or its backlog went down).
    void inputWaiting(const std::shared_ptr<Session> &session)
    {
        if (!session->queued && !session->closing) {
            session->queued = true;
            m_ready.append(session);
        }
        if (!m_turn.isActive()) {
            m_turn.start(0);
        }
    }

    // Some of its replies went: below the bound, its input is read again; above it, the client
    // reads, if slowly, and is not dropped for it.
    void repliesTaken(const std::shared_ptr<Session> &session)
    {
        if (session->unsent() <= kReadBacklog) {
            session->stalled.invalidate();
            if (session->waiting() > 0) {
                inputWaiting(session);
            }
        } else if (session->stalled.isValid()) {
            session->stalled.restart();
        }
    }

    void startNoise(double bytesPerSecond, int chunk, const QByteArray &pattern, double seconds)
    {
        QByteArray block;
        while (block.size() < chunk) {
            block += pattern;
        }
        block.truncate(chunk);
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        auto clock = std::make_shared<QElapsedTimer>();
        auto sent = std::make_shared<qint64>(0);
        connect(timer, &QTimer::timeout, this, [=, this] {
            if (!clock->isValid()) {
                clock->start();
            }
            const double elapsed = static_cast<double>(clock->nsecsElapsed()) / 1e9;
            if (seconds > 0 && elapsed >= seconds) {
                timer->stop();
                say(QStringLiteral("noise: done, %1 bytes to each link").arg(*sent));
                return;
            }
            // Keep to the rate over the whole run, whatever the timer's jitter.
            while (static_cast<double>(*sent + block.size()) <= bytesPerSecond * elapsed) {
                // A copy: a client dropped for its backlog leaves the list.
                const QList<std::shared_ptr<Session>> sessions = m_sessions;
                for (const auto &session : sessions) {
                    if (!session->closing && session->unsent() <= kNoiseBacklog) {
                        session->outbox->unasked(block);
                    }
                }
                *sent += block.size();
            }
        });
        if (m_sessions.isEmpty()) {
            m_noise = timer;
        } else {
            timer->start(kNoiseTickMs);
        }
    }

private:
    // One turn: a slice of each client with input, in order; a client whose replies wait
    // unsent leaves the queue until it takes them (inputWaiting() again).
    void serveTurn()
    {
        const QList<std::shared_ptr<Session>> ready = std::exchange(m_ready, {});
        for (const auto &session : ready) {
            session->queued = false;
            if (session->closing) {
                continue;
            }
            if (session->unsent() > kReadBacklog) {
                if (!session->stalled.isValid()) {
                    session->stalled.start();
                }
                continue;
            }
            received(*session, session->read(kTurnBytes));
            if (!session->closing && session->waiting() > 0) {
                session->queued = true;
                m_ready.append(session);
            }
        }
        if (m_ready.isEmpty()) {
            m_turn.stop();
        }
    }

    // Once a second: how many commands a flooding client sent beyond those printed, and away
    // with a client that has taken none of its replies for too long.
    void housekeeping()
    {
        const QList<std::shared_ptr<Session>> sessions = m_sessions;
        for (const auto &session : sessions) {
            if (session->unprinted > 0) {
                say(QStringLiteral("%1: %2 more commands in the last second, not shown")
                        .arg(session->name)
                        .arg(session->unprinted));
            }
            session->printed = 0;
            session->unprinted = 0;
            if (session->stalled.isValid() && session->stalled.elapsed() > m_stallMs) {
                say(QStringLiteral("%1: reads nothing, %2 bytes unsent; dropped")
                        .arg(session->name)
                        .arg(session->unsent()));
                session->stalled.invalidate();
                session->drop();
            }
        }
    }

    QTimer m_turn;
    QTimer m_housekeeping;
    qint64 m_stallMs = kStallMs;
    QList<std::shared_ptr<Session>> m_ready;
    QTimer *m_noise = nullptr;
    FaultOptions m_faults;
    bool m_quiet;
    std::optional<ReplayScript> m_replay;
    QList<std::shared_ptr<Session>> m_sessions;
};

ReplayScript readReplay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        usageError(
            QStringLiteral("cannot read the session log %1: %2").arg(path, file.errorString()));
    }
    QString why;
    std::optional<ReplayScript> script = ReplayScript::read(file, &why);
    if (!script) {
        usageError(QStringLiteral("%1: %2").arg(path, why));
    }
    if (script->cutLastLine()) {
        say(QStringLiteral("replay: the last line of %1 is cut off (its disk filled up as it was "
                           "written): it is left out")
                .arg(path));
    }
    say(QStringLiteral("replay: %1 commands from %2")
            .arg(QString::number(script->commandCount()), path));
    return std::move(*script);
}

QStringList readNames(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        usageError(QStringLiteral("the names file %1 is not a regular file").arg(path));
    }
    if (info.size() > kMaxNamesFile) {
        usageError(QStringLiteral("the names file %1 is larger than %2 bytes")
                       .arg(path, QString::number(kMaxNamesFile)));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        runError(QStringLiteral("cannot read the names file %1: %2").arg(path, file.errorString()));
    }
    QStringList names;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        names.append(QString::fromLatin1(line));
    }
    if (!names.isEmpty() && names.last().isEmpty()) {
        names.removeLast();
    }
    return names;
}

int integerOption(const QCommandLineParser &parser, const QString &name, int lowest, int highest)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        usageError(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                       .arg(name)
                       .arg(lowest)
                       .arg(highest)
                       .arg(parser.value(name)));
    }
    return value;
}

void listenTcp(Simulator &sim, const QCommandLineParser &parser)
{
    const QHostAddress address(parser.value(QStringLiteral("address")));
    auto *server = new QTcpServer(&sim);
    server->setListenBacklogSize(kListenBacklog);
    bool listening = false;
    if (parser.isSet(QStringLiteral("port"))) {
        const int port = integerOption(parser, QStringLiteral("port"), 0, 65535);
        listening = server->listen(address, static_cast<quint16>(port));
        if (!listening) {
            runError(QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(server->errorString()));
        }
    } else {
        listening = server->listen(address, kTelnetPort) || server->listen(address, 0);
        if (!listening) {
            runError(QStringLiteral("cannot listen on %1: %2")
                         .arg(address.toString(), server->errorString()));
        }
    }
    say(QStringLiteral("tcp: listening on %1:%2")
            .arg(address.toString())
            .arg(server->serverPort()));
    // Out of descriptors, Qt retries a failed accept at once and without end, burning a core.
    // Stop accepting when no descriptor is left and resume once one is free again: when a client
    // leaves, or at the next look.
    auto *resume = new QTimer(server);
    resume->setInterval(kAcceptPauseMs);
    auto tryResume = [server, resume] {
        if (descriptorFree()) {
            resume->stop();
            server->setMaxPendingConnections(kPendingConnections);
            server->resumeAccepting();
        } else if (!resume->isActive()) {
            resume->start();
        }
    };
    QObject::connect(resume, &QTimer::timeout, server, tryResume);
    auto pause = [server, resume, tryResume](const QString &why) {
        if (!resume->isActive()) {
            say(QStringLiteral("tcp: cannot accept (%1); waiting").arg(why));
        }
        // No pending place: the server's accept loop stops before its next accept, not at a failed
        // one (which would use the descriptors kept in reserve).
        server->setMaxPendingConnections(0);
        server->pauseAccepting();
        tryResume();
    };
    QObject::connect(
        server, &QTcpServer::acceptError, server,
        [server, pause](QAbstractSocket::SocketError) { pause(server->errorString()); });
    auto counter = std::make_shared<int>(0);
    QObject::connect(
        server, &QTcpServer::newConnection, &sim, [&sim, server, pause, tryResume, counter] {
            if (!descriptorFree()) {
                pause(QString::fromLocal8Bit(std::strerror(EMFILE)));
            }
            while (QTcpSocket *socket = server->nextPendingConnection()) {
                const QString name = QStringLiteral("tcp#%1").arg(++*counter);
                // The outbox, and every reply still due in it, goes with the socket (closed()).
                auto session = sim.open(
                    name,
                    [socket, name](const QByteArray &bytes) {
                        if (socket->state() != QAbstractSocket::ConnectedState) {
                            return;
                        }
                        socket->write(bytes);
                        if (socket->bytesToWrite() > kMaxUnsent) {
                            say(QStringLiteral("%1: reads nothing, %2 bytes unsent; dropped")
                                    .arg(name)
                                    .arg(socket->bytesToWrite()));
                            socket->abort();
                        }
                    },
                    [socket] { socket->disconnectFromHost(); },
                    [socket] { return socket->bytesToWrite(); });
                socket->setReadBufferSize(kSocketBuffer);
                session->read = [socket](qint64 most) { return socket->read(most); };
                session->waiting = [socket] { return socket->bytesAvailable(); };
                session->drop = [socket] { socket->abort(); };
                QObject::connect(socket, &QTcpSocket::readyRead, &sim,
                                 [&sim, session] { sim.inputWaiting(session); });
                // Replies taken: its input may be read again.
                QObject::connect(socket, &QTcpSocket::bytesWritten, &sim,
                                 [&sim, session] { sim.repliesTaken(session); });
                QObject::connect(socket, &QTcpSocket::disconnected, &sim,
                                 [&sim, tryResume, socket, session] {
                                     // What it sent before leaving is still read and shown.
                                     sim.received(*session, socket->readAll());
                                     sim.closed(session);
                                     // Its descriptor is free once the socket is gone.
                                     QObject::connect(socket, &QObject::destroyed, &sim, tryResume);
                                     socket->deleteLater();
                                 });
            }
        });
}

void openSerial(Simulator &sim, const QString &device, const QString &settingsText)
{
    QString why;
    const std::optional<SerialSettings> settings = parseSerialSettings(settingsText, &why);
    if (!settings) {
        usageError(why);
    }
    auto *port = new QSerialPort(device, &sim);
    if (!port->open(QIODevice::ReadWrite)) {
        runError(QStringLiteral("cannot open %1: %2").arg(device, port->errorString()));
    }
    if (!applyLineSettings(*port, *settings)) {
        runError(
            QStringLiteral("%1 cannot use %2: %3").arg(device, settingsText, port->errorString()));
    }
    say(QStringLiteral("serial: %1 at %2").arg(device, settingsText));
    auto session = sim.open(
        QStringLiteral("serial"), [port](const QByteArray &bytes) { port->write(bytes); }, [] {});
    auto take = [&sim, port, session] {
        if (const QByteArray bytes = port->readAll(); !bytes.isEmpty()) {
            sim.received(*session, bytes);
        }
    };
    auto *arrivals = new ArrivalWatch(port, take); // the port's child
    arrivals->start();
}

void openPty(Simulator &sim)
{
    QString why;
    // The session is made once the line exists; replies reach it through this slot.
    auto session = std::make_shared<std::shared_ptr<Session>>();
    const std::optional<PseudoTerminal> line = openPseudoTerminal(
        &sim,
        [&sim, session](const QByteArray &bytes) {
            if (*session) {
                sim.received(**session, bytes);
            }
        },
        &why);
    if (!line) {
        runError(why);
    }
    // The panel opens devices by port number: a link from one of them reaches this one.
    say(QStringLiteral("serial: pseudo-terminal %1 (the panel reaches it as port 52 once it is "
                       "linked there: sudo ln -sf %1 /dev/ttyUSB19)")
            .arg(line->device));
    *session = sim.open(QStringLiteral("serial"), line->write, [] {});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rtrsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RTR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated router for the control panel.\n\n"
        "It answers, each reply ended by CR LF:\n"
        "  .RS<n> CR                   the name of source n (1 to 1024)\n"
        "  .RD<n> CR                   the name of destination n\n"
        "  .S<levels><dest>,<src> CR   records the crosspoint on the levels (letters VABCDEFG for\n"
        "                              levels 1 to 8) and answers \"OK <dest>,<src> <levels>\"\n"
        "  anything else               \"ERROR <reason>\"\n"
        "Commands may arrive in pieces or several at once. It prints every command it receives,\n"
        "as text and hex, and every crosspoint change. Default names come in blocks of 32:\n"
        "sources \"Camera 1\"..\"Camera 32\", \"VTR 1\".., \"Server\", \"Graphics\", \"Line\", "
        "then\n"
        "\"Camera 33\"..; destinations \"Monitor\", \"Record\", \"Transmission\", "
        "\"Multiviewer\".\n\n"
        "TCP: on 127.0.0.1, port 23 when it may bind it, else a free port (or --port), and it\n"
        "says which. Serial: --pty makes a pseudo-terminal and prints the device to open in the\n"
        "panel; --serial opens a real device."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("address"), QStringLiteral("Listen on <address> (default 127.0.0.1)."),
         QStringLiteral("address"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Listen on <port>; 0 takes a free one."),
         QStringLiteral("port")},
        {QStringLiteral("no-tcp"), QStringLiteral("Do not listen on TCP.")},
        {QStringLiteral("pty"),
         QStringLiteral("Create a pseudo-terminal pair as the serial line.")},
        {QStringLiteral("serial"), QStringLiteral("Open the serial <device>."),
         QStringLiteral("device")},
        {QStringLiteral("serial-settings"),
         QStringLiteral("Line settings for --serial (default %1).")
             .arg(serialSettingsText(SerialSettings{})),
         QStringLiteral("settings"), serialSettingsText(SerialSettings{})},
        {QStringLiteral("sources"), QStringLiteral("Source names from <file>, one a line."),
         QStringLiteral("file")},
        {QStringLiteral("destinations"),
         QStringLiteral("Destination names from <file>, one a line."), QStringLiteral("file")},
        {QStringLiteral("chunk"), QStringLiteral("Fault: answer in pieces of <n> bytes."),
         QStringLiteral("n")},
        {QStringLiteral("chunk-pause"), QStringLiteral("Fault: <ms> between pieces (default 20)."),
         QStringLiteral("ms"), QStringLiteral("20")},
        {QStringLiteral("delay"), QStringLiteral("Fault: answer <ms> late."), QStringLiteral("ms")},
        {QStringLiteral("close-after"),
         QStringLiteral("Fault: close a connection after <n> commands."), QStringLiteral("n")},
        {QStringLiteral("silent"), QStringLiteral("Fault: answer nothing.")},
        {QStringLiteral("noise-rate"),
         QStringLiteral("Fault: send unasked traffic at <bytes> per second to every link, "
                        "from the first connection on."),
         QStringLiteral("bytes")},
        {QStringLiteral("noise-chunk"),
         QStringLiteral("Unasked traffic in pieces of <n> bytes (default 4096)."),
         QStringLiteral("n"), QStringLiteral("4096")},
        {QStringLiteral("noise-data"),
         QStringLiteral("Unasked bytes, repeated, as hex (default \"NOISE\" CR LF); any byte, "
                        "NUL, FF and markup included."),
         QStringLiteral("hex"), QStringLiteral("4E4F4953450D0A")},
        {QStringLiteral("noise-seconds"),
         QStringLiteral("Stop unasked traffic after <s> seconds (default: never)."),
         QStringLiteral("s")},
        {QStringLiteral("quiet"), QStringLiteral("Do not print each command received.")},
        {QStringLiteral("replay"),
         QStringLiteral("Answer each command with what the panel's session log <file> recorded "
                        "after it, in turn; a command the log does not hold gets the usual "
                        "answer."),
         QStringLiteral("file")},
        {QStringLiteral("unread-timeout"),
         QStringLiteral("Drop a client whose replies pile up unread when it takes none of them "
                        "for <ms> (default %1).")
             .arg(kStallMs),
         QStringLiteral("ms"), QString::number(kStallMs)},
    };
    parser.addOptions(options);
    if (!parser.parse(QCoreApplication::arguments())) {
        usageError(parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
    if (!parser.positionalArguments().isEmpty()) {
        usageError(QStringLiteral("unexpected argument \"%1\"")
                       .arg(parser.positionalArguments().constFirst()));
    }
    if (QHostAddress(parser.value(QStringLiteral("address"))).isNull()) {
        usageError(QStringLiteral("--address takes an IP address, not \"%1\"")
                       .arg(parser.value(QStringLiteral("address"))));
    }
    if (parser.isSet(QStringLiteral("pty")) && parser.isSet(QStringLiteral("serial"))) {
        usageError(QStringLiteral("--pty and --serial cannot be used together"));
    }

    FaultOptions faults;
    if (parser.isSet(QStringLiteral("chunk"))) {
        faults.chunk = integerOption(parser, QStringLiteral("chunk"), 1, 1 << 20);
    }
    faults.chunkPauseMs = integerOption(parser, QStringLiteral("chunk-pause"), 0, 60000);
    if (parser.isSet(QStringLiteral("delay"))) {
        faults.delayMs = integerOption(parser, QStringLiteral("delay"), 0, 600000);
    }
    if (parser.isSet(QStringLiteral("close-after"))) {
        faults.closeAfter = integerOption(parser, QStringLiteral("close-after"), 1, 1 << 30);
    }
    faults.silent = parser.isSet(QStringLiteral("silent"));

    Simulator sim(faults, parser.isSet(QStringLiteral("quiet")));
    sim.setStallTimeout(integerOption(parser, QStringLiteral("unread-timeout"), 1, 3'600'000));
    if (parser.isSet(QStringLiteral("sources"))) {
        sim.router.setSourceNames(readNames(parser.value(QStringLiteral("sources"))));
    }
    if (parser.isSet(QStringLiteral("destinations"))) {
        sim.router.setDestinationNames(readNames(parser.value(QStringLiteral("destinations"))));
    }
    if (parser.isSet(QStringLiteral("replay"))) {
        sim.setReplay(readReplay(parser.value(QStringLiteral("replay"))));
    }
    if (!parser.isSet(QStringLiteral("no-tcp"))) {
        listenTcp(sim, parser);
    }
    if (parser.isSet(QStringLiteral("pty"))) {
        openPty(sim);
    } else if (parser.isSet(QStringLiteral("serial"))) {
        openSerial(sim, parser.value(QStringLiteral("serial")),
                   parser.value(QStringLiteral("serial-settings")));
    }
    if (parser.isSet(QStringLiteral("noise-rate"))) {
        const QByteArray pattern =
            QByteArray::fromHex(parser.value(QStringLiteral("noise-data")).toLatin1());
        if (pattern.isEmpty()) {
            usageError(QStringLiteral("--noise-data takes bytes as hex, such as 3C623E00FF"));
        }
        const int rate = integerOption(parser, QStringLiteral("noise-rate"), 1, 1 << 30);
        const int chunk = integerOption(parser, QStringLiteral("noise-chunk"), 1, 1 << 24);
        double seconds = 0;
        if (parser.isSet(QStringLiteral("noise-seconds"))) {
            seconds = integerOption(parser, QStringLiteral("noise-seconds"), 1, 1 << 20);
        }
        sim.startNoise(rate, chunk, pattern, seconds);
    }
    return app.exec();
}

#include "main.moc"
