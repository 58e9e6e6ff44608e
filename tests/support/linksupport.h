#pragma once

#include "core/linkstatus.h"
#include "files.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

class QSerialPort;
class QSocketNotifier;
class QTcpServer;

// Peers for the links: a router on 127.0.0.1, a pseudo-terminal line, the simulator process, and
// file helpers. Needs no window.
namespace testsupport {

// A host name that is never looked up: well formed label by label, but longer than a name may
// be (253 characters), so the resolver refuses it before any query leaves the machine.
extern const QString kUnresolvableHost;

// Waits for the server's next connection and returns it (parented to the server).
QTcpSocket *nextPeer(QTcpServer &server);

// Answers each carriage-return-ended command it is fed; partial commands wait for their end.
class CommandSplitter
{
public:
    using Reply = std::function<QByteArray(const QByteArray &command)>;
    explicit CommandSplitter(Reply reply) : m_reply(std::move(reply)) {}
    QByteArray feed(const QByteArray &bytes);
    QByteArrayList commands() const { return m_commands; }

private:
    Reply m_reply;
    QByteArray m_pending;
    QByteArrayList m_commands;
};

// The reply a router gives to a name request: "Source 5\r\n" for ".RS5\r", "Destination 5\r\n"
// for ".RD5\r", nothing for anything else.
QByteArray nameReply(const QByteArray &command);

// A router on 127.0.0.1 that answers name requests on every connection.
class FakeRouter : public QObject
{
    Q_OBJECT
public:
    explicit FakeRouter(CommandSplitter::Reply reply = nameReply);
    quint16 port() const;
    QByteArrayList commands() const;
    QTcpSocket *peer() const { return m_peer; }
    QTcpServer *server() const { return m_server; }

private:
    QTcpServer *m_server;
    QTcpSocket *m_peer = nullptr;
    std::shared_ptr<CommandSplitter> m_splitter;
};

// The far end of a serial line: the panel opens deviceName(), the test plays the router here.
// On POSIX a pseudo-terminal pair (the test holds the master); on Windows a pair of COM ports
// joined like a null-modem cable, named by RTR_TEST_SERIAL_LINE ("COM31,COM32": the panel's,
// then the router's), which the test script maps to the two ends of a pseudo-terminal pair.
class SerialPeer : public QObject
{
    Q_OBJECT
public:
    SerialPeer();
    ~SerialPeer() override;
    bool isValid() const;
    // Why the line could not be made.
    QString whyNot() const { return m_whyNot; }
    QString deviceName() const { return m_deviceName; }
    // Bytes the panel has written so far, taken out of the line.
    QByteArray takeReceived();
    void write(const QByteArray &bytes);
    // Writes what the line takes now, without waiting; returns how many bytes that was.
    qint64 writeSome(const QByteArray &bytes);
    // Writes this many bytes ('n's) as fast as the line takes them, the event loop running
    // between the writes; false when they did not all go within the time.
    bool pour(qint64 total, int timeoutMs);
    // Answers what arrives with reply() from now on.
    void answerWith(CommandSplitter::Reply reply);
    // Whether the far end can hang up: a pseudo-terminal can, a COM port's line just goes quiet.
    static const bool kCanHangUp;
    // The far end hangs up: both ends of the pair close.
    void hangUp();

private:
    void arrived(const QByteArray &bytes);
    void readLine();

    QString m_deviceName;
    QString m_whyNot;
    QByteArray m_received;
    std::unique_ptr<CommandSplitter> m_splitter;
#if defined(Q_OS_WIN)
    QSerialPort *m_port = nullptr;
#else
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
#endif
};

// The serial line's device name for a test that uses the simulator's own line: where the
// simulator cannot make one (Windows), the arguments that give it the router's end of the
// null-modem pair instead of --pty, and the panel's end.
struct SimulatorLine
{
    QStringList arguments;
    QString panelDevice; // empty: the simulator says its device
};
SimulatorLine simulatorLine();

// A device name that no port opens.
extern const QString kMissingSerialDevice;

// How many descriptors (handles on Windows) this process holds open, and its resident memory.
int openDescriptorCount();
qint64 residentKiB();

// The application manifest a Windows program carries; nothing where programs carry none (POSIX)
// or it has none.
std::optional<QByteArray> applicationManifest(const QString &program);

// A listener on 127.0.0.1 whose queue is full: further connection requests get no answer, as
// from a router that is switched off.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    // 0 when it could not be made.
    quint16 port() const { return m_port; }

private:
    qintptr m_socket = -1;
    quint16 m_port = 0;
    std::unique_ptr<QTcpSocket> m_filler;
};

// A port on 127.0.0.1 that refuses connections: bound, so that no other program or test can take
// it meanwhile, and not listening.
class RefusingPort
{
public:
    RefusingPort() { m_socket.bind(QHostAddress::LocalHost, 0); }
    // 0 when it could not be bound.
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

// How a program run to its end came out.
struct ProgramOutcome
{
    // -1 when it crashed or did not end in time.
    int code = -1;
    QByteArray out;
    QString error;
};
// Runs a program to its end with input on its standard input, the event loop turning meanwhile so
// that routers in the test answer it.
ProgramOutcome runProgram(const QString &program, const QStringList &arguments,
                          const QByteArray &input = {});
// How runProgram runs it, beyond its input.
struct ProgramRun
{
    QByteArray input;
    // Variables set for it, over this process's environment.
    QList<std::pair<QString, QString>> environment;
    // Its standard output, and its standard error, go to these files or devices (outcome.out
    // and outcome.error are then empty).
    QString outputFile;
    QString errorFile;
    // Once this is true while it runs, it is sent the signal (POSIX), or with no signal, then is
    // called.
    std::function<bool()> signalWhen;
    int signal = 0;
    std::function<void()> then;
};
ProgramOutcome runProgram(const QString &program, const QStringList &arguments,
                          const ProgramRun &run);
// Whether this system can send a program a signal.
extern const bool kCanSignal;
bool sendSignal(qint64 processId, int signal);

// The simulated router as a child process on a free port; its console output is kept for the
// assertions.
class SimulatorProcess
{
public:
    explicit SimulatorProcess(const QString &program) : m_program(program) {}
    ~SimulatorProcess();
    // Starts it and waits until it says where it listens (and, with --pty, its line).
    bool start(const QStringList &arguments);
    QString output();
    quint16 port() const { return m_port; }
    QString pty() const { return m_pty; }
    // Starts it with at most this many open descriptors (call before start), where the system
    // has such a limit.
    static const bool kCanLimitDescriptors;
    void limitDescriptors(int count);
    // The processor time it has used so far, in milliseconds (user and system).
    qint64 cpuMilliseconds() const;
    // Its peak resident memory so far, in KiB; -1 where the system does not say.
    qint64 peakMemoryKiB() const;

private:
    QString m_program;
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
    QString m_pty;
};

} // namespace testsupport

// A failed comparison of TCP states names them by their captions.
inline char *toString(TcpState state)
{
    return qstrdup(qPrintable(tcpStatus(state).caption));
}
