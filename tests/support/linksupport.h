#pragma once

#include "files.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

// Peers for the links: a router on 127.0.0.1, a pseudo-terminal line, the simulator process, and
// file helpers. Needs no window.
namespace testsupport {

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

// A pseudo-terminal pair: the panel opens slaveName(), the test plays the router on the master.
class PtyPeer : public QObject
{
    Q_OBJECT
public:
    PtyPeer();
    ~PtyPeer() override;
    bool isValid() const { return m_master >= 0; }
    QString slaveName() const { return m_slaveName; }
    // Bytes the panel has written so far, taken out of the line.
    QByteArray takeReceived();
    void write(const QByteArray &bytes);
    // Writes what the line takes now, without waiting; returns how many bytes that was.
    qint64 writeSome(const QByteArray &bytes);
    // Answers what arrives with reply() from now on.
    void answerWith(CommandSplitter::Reply reply);
    // The far end hangs up: both ends of the pair close.
    void hangUp();

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
    QByteArray m_received;
    std::unique_ptr<CommandSplitter> m_splitter;
    QSocketNotifier *m_notifier = nullptr;
};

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
    // Starts it with at most this many open descriptors (call before start).
    void limitDescriptors(int count);
    // The processor time it has used so far, in milliseconds (user and system).
    qint64 cpuMilliseconds() const;

private:
    QString m_program;
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
    QString m_pty;
};

} // namespace testsupport
