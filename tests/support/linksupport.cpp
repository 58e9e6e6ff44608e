/*
 * Runs the far ends that link tests talk to and waits on them without stopping the event loop for
 * long. Bytes from a TCP connection or a serial line pass through a CommandSplitter, which cuts
 * them into commands and returns the replies for its owner to write back. Child programs are
 * started through QProcess and then polled, so slots in the test process keep running and can
 * answer them. The serial peer's device access and the simulator's line choice are used here but
 * defined elsewhere, since they depend on the system.
 */
#include "linksupport.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <utility>

namespace testsupport {

// Five labels of 60 characters with four dots make 304, and ".invalid" brings the name to 312,
// past the limit of 253, while each label stays under its own limit of 63.
const QString kUnresolvableHost =
    QStringList(5, QString(60, u'r')).join(u'.') + QStringLiteral(".invalid");

QTcpSocket *nextPeer(QTcpServer &server)
{
    // A connection that is already queued has had its newConnection signal, so waiting for another
    // would time out.
    if (!server.hasPendingConnections()) {
        QSignalSpy spy(&server, &QTcpServer::newConnection);
        if (!spy.wait(5000)) {
            return nullptr;
        }
    }
    return server.nextPendingConnection();
}

QByteArray CommandSplitter::feed(const QByteArray &bytes)
{
    m_pending += bytes;
    QByteArray out;
    qsizetype end;
    // One feed may complete several commands or none: ".RS1\r.RS" answers the first and keeps
    // ".RS" until a later feed brings its carriage return.
    while ((end = m_pending.indexOf('\r')) >= 0) {
        const QByteArray command = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        m_commands.append(command);
        out += m_reply(command);
    }
    return out;
}

// The command must still end with its carriage return, as feed() passes it: ".RS5\r" loses three
// characters in front and one behind, leaving "5".
QByteArray nameReply(const QByteArray &command)
{
    if (command.startsWith(".RS")) {
        return "Source " + command.mid(3).chopped(1) + "\r\n";
    }
    if (command.startsWith(".RD")) {
        return "Destination " + command.mid(3).chopped(1) + "\r\n";
    }
    return {};
}

// All connections share one splitter, so commands() lists what came over any of them, in order of
// arrival.
FakeRouter::FakeRouter(CommandSplitter::Reply reply)
    : m_server(new QTcpServer(this)), m_splitter(std::make_shared<CommandSplitter>(reply))
{
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Several connections may be waiting when the slot runs, so the queue is emptied; m_peer
        // ends up as the last one taken.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_peer = socket;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray out = m_splitter->feed(socket->readAll());
                if (!out.isEmpty()) {
                    socket->write(out);
                }
            });
        }
    });
}

quint16 FakeRouter::port() const
{
    return m_server->serverPort();
}

QByteArrayList FakeRouter::commands() const
{
    return m_splitter->commands();
}

void SerialPeer::arrived(const QByteArray &bytes)
{
    if (m_splitter) {
        const QByteArray out = m_splitter->feed(bytes);
        if (!out.isEmpty()) {
            write(out);
        }
    }
    m_received += bytes;
}

QByteArray SerialPeer::takeReceived()
{
    readLine();
    return std::exchange(m_received, {});
}

void SerialPeer::answerWith(CommandSplitter::Reply reply)
{
    // A new splitter starts empty: an unfinished command held by the previous one is dropped.
    m_splitter = std::make_unique<CommandSplitter>(std::move(reply));
}

SimulatorProcess::~SimulatorProcess()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool SimulatorProcess::start(const QStringList &asked)
{
    // --pty stands for the simulator's own serial line, whatever this system makes it of.
    QStringList arguments = asked;
    const bool wantLine = arguments.removeAll(QStringLiteral("--pty")) > 0;
    const SimulatorLine line = wantLine ? simulatorLine() : SimulatorLine{};
    arguments += line.arguments;
    m_process.setProgram(m_program);
    // Port 0 lets the system choose a free port, which is then read from the simulator's output.
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    static const QRegularExpression kListening(QStringLiteral("tcp: listening on .*:(\\d+)"));
    static const QRegularExpression kPty(QStringLiteral("pseudo-terminal (\\S+)"));
    // The output must name a device only when the line's settings did not already give the panel's
    // end.
    const bool wantPty = wantLine && line.panelDevice.isEmpty();
    m_pty = line.panelDevice;
    return QTest::qWaitFor(
        [&] {
            const QString text = output();
            if (const auto port = kListening.match(text); port.hasMatch()) {
                m_port = static_cast<quint16>(port.captured(1).toUInt());
            }
            if (const auto pty = kPty.match(text); pty.hasMatch()) {
                m_pty = pty.captured(1);
            }
            return m_port != 0 && (!wantPty || !m_pty.isEmpty());
        },
        5000);
}

QString SimulatorProcess::output()
{
    m_output += QString::fromLatin1(m_process.readAllStandardOutput());
    return m_output;
}

bool SerialPeer::pour(qint64 total, int timeoutMs)
{
    // Whole chunks are offered each time, so the count may pass total; total is the least that
    // must go.
    const QByteArray chunk(64 * 1024, 'n');
    qint64 written = 0;
    // An event loop of its own runs the writes back to back (QTest::qWaitFor would let one
    // through every 10 ms).
    QEventLoop loop;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, &loop, [&] {
        if ((written += writeSome(chunk)) >= total) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    pump.start(0);
    loop.exec();
    return written >= total;
}

ProgramOutcome runProgram(const QString &program, const QStringList &arguments,
                          const QByteArray &input)
{
    ProgramRun run;
    run.input = input;
    return runProgram(program, arguments, run);
}

ProgramOutcome runProgram(const QString &program, const QStringList &arguments,
                          const ProgramRun &run)
{
    QProcess process;
    if (!run.environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the additions go on top of a
        // copy of this process's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : run.environment) {
            environment.insert(name, value);
        }
        process.setProcessEnvironment(environment);
    }
    if (!run.outputFile.isEmpty()) {
        process.setStandardOutputFile(run.outputFile);
    }
    if (!run.errorFile.isEmpty()) {
        process.setStandardErrorFile(run.errorFile);
    }
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        return {};
    }
    process.write(run.input);
    process.closeWriteChannel();
    // With no signalWhen this starts true, which keeps the empty function from being called.
    bool signalled = !run.signalWhen;
    if (!QTest::qWaitFor(
            [&] {
                if (!signalled && run.signalWhen()) {
                    if (run.signal != 0) {
                        // A signal that could not be sent leaves this false, so the next poll
                        // tries again.
                        signalled = sendSignal(process.processId(), run.signal);
                    } else {
                        signalled = true;
                        run.then();
                    }
                }
                return process.state() == QProcess::NotRunning;
            },
            30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // exitCode() means something only after a normal exit, so a crash gives -1, as a failed start
    // or a timeout does.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace testsupport
