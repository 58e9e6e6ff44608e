#include "server.h"

#include "console.h"
#include "system.h"

#include "core/serialsettings.h"
#include "links/portnames.h"
#include "links/serialline.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

constexpr quint16 kTelnetPort = 23;
// A client that reads nothing is not kept at any cost: past this many unsent bytes it is
// dropped. Qt keeps at most kSocketBuffer of a client's input, the rest waits in the system.
constexpr qint64 kMaxUnsent = qint64(16) * 1024 * 1024;
constexpr qint64 kSocketBuffer = qint64(64) * 1024;
// Out of descriptors, accepting waits this long, or until a client leaves.
constexpr int kAcceptPauseMs = 200;
constexpr int kPendingConnections = 30; // QTcpServer's default
// Connections the system holds before the simulator takes them; past it a new client's SYN is
// dropped and retried a second later. Clients that connect and leave in a tight loop outrun
// Qt's 50.
constexpr int kListenBacklog = 1024;
// The port the pseudo-terminal hint names: a USB adapter's, free on most machines.
constexpr int kHintPort = 52;

// Listens on the port asked for, or on 23 when it may, else on a free one; ends the program
// when it cannot.
QTcpServer *listenOn(QObject *parent, const QHostAddress &address, std::optional<quint16> port)
{
    auto *server = new QTcpServer(parent);
    server->setListenBacklogSize(kListenBacklog);
    if (port) {
        if (!server->listen(address, *port)) {
            runError(QStringLiteral("Cannot listen on %1:%2: %3.")
                         .arg(address.toString())
                         .arg(*port)
                         .arg(server->errorString()));
        }
    } else if (!server->listen(address, kTelnetPort) && !server->listen(address, 0)) {
        runError(QStringLiteral("Cannot listen on %1: %2.")
                     .arg(address.toString(), server->errorString()));
    }
    say(QStringLiteral("tcp: listening on %1:%2")
            .arg(address.toString())
            .arg(server->serverPort()));
    return server;
}

// Out of descriptors, Qt retries a failed accept at once and without end, burning a core. This
// stops the server accepting when no descriptor is left and resumes once one is free again:
// when a client leaves, or at the next look.
class AcceptPause : public QObject
{
public:
    explicit AcceptPause(QTcpServer *server)
        : QObject(server), m_server(server), m_resume(new QTimer(this))
    {
        m_resume->setInterval(kAcceptPauseMs);
        connect(m_resume, &QTimer::timeout, this, &AcceptPause::tryResume);
    }

    void pause(const QString &why)
    {
        if (!m_resume->isActive()) {
            say(QStringLiteral("tcp: cannot accept (%1); waiting").arg(why));
        }
        // No pending place: the server's accept loop stops before its next accept, not at a
        // failed one (which would use the descriptors kept in reserve).
        m_server->setMaxPendingConnections(0);
        m_server->pauseAccepting();
        tryResume();
    }

    void tryResume()
    {
        if (descriptorFree()) {
            m_resume->stop();
            m_server->setMaxPendingConnections(kPendingConnections);
            m_server->resumeAccepting();
        } else if (!m_resume->isActive()) {
            m_resume->start();
        }
    }

private:
    QTcpServer *m_server;
    QTimer *m_resume;
};

// One client: a session of the simulator that reads the socket and writes its replies to it,
// dropped when it reads none of them past kMaxUnsent.
void serve(Simulator &sim, QTcpSocket *socket, const QString &name, AcceptPause *accepting)
{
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
        [socket] { socket->disconnectFromHost(); }, [socket] { return socket->bytesToWrite(); });
    socket->setReadBufferSize(kSocketBuffer);
    session->read = [socket](qint64 most) { return socket->read(most); };
    session->waiting = [socket] { return socket->bytesAvailable(); };
    session->drop = [socket] { socket->abort(); };
    QObject::connect(socket, &QTcpSocket::readyRead, &sim,
                     [&sim, session] { sim.onInputWaiting(session); });
    // Replies taken: its input may be read again.
    QObject::connect(socket, &QTcpSocket::bytesWritten, &sim,
                     [&sim, session] { sim.onRepliesTaken(session); });
    QObject::connect(socket, &QTcpSocket::disconnected, &sim, [&sim, accepting, socket, session] {
        // What it sent before leaving is still read and shown.
        sim.onReceived(*session, socket->readAll());
        sim.onClosed(session);
        // Its descriptor is free once the socket is gone.
        QObject::connect(socket, &QObject::destroyed, accepting, &AcceptPause::tryResume);
        socket->deleteLater();
    });
}

} // namespace

void listenTcp(Simulator &sim, const QHostAddress &address, std::optional<quint16> port)
{
    QTcpServer *const server = listenOn(&sim, address, port);
    auto *const accepting = new AcceptPause(server);
    QObject::connect(server, &QTcpServer::acceptError, accepting,
                     [server, accepting](QAbstractSocket::SocketError) {
                         accepting->pause(server->errorString());
                     });
    auto counter = std::make_shared<int>(0);
    QObject::connect(server, &QTcpServer::newConnection, &sim, [&sim, server, accepting, counter] {
        if (!descriptorFree()) {
            accepting->pause(QString::fromLocal8Bit(std::strerror(EMFILE)));
        }
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            serve(sim, socket, QStringLiteral("tcp#%1").arg(++*counter), accepting);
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
        runError(QStringLiteral("Cannot open %1: %2.").arg(device, port->errorString()));
    }
    if (!applyLineSettings(*port, *settings)) {
        runError(
            QStringLiteral("%1 cannot use %2: %3.").arg(device, settingsText, port->errorString()));
    }
    say(QStringLiteral("serial: %1 at %2").arg(device, settingsText));
    auto session = sim.open(
        QStringLiteral("serial"), [port](const QByteArray &bytes) { port->write(bytes); }, [] {});
    auto take = [&sim, port, session] {
        if (const QByteArray bytes = port->readAll(); !bytes.isEmpty()) {
            sim.onReceived(*session, bytes);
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
                sim.onReceived(**session, bytes);
            }
        },
        &why);
    if (!line) {
        runError(why);
    }
    // The panel opens devices by port number: a link from one of them reaches this one.
    say(QStringLiteral("serial: pseudo-terminal %1 (the panel reaches it as port %2 once it is "
                       "linked there: sudo ln -sf %1 %3)")
            .arg(line->device, QString::number(kHintPort), defaultPortDeviceName(kHintPort)));
    *session = sim.open(QStringLiteral("serial"), line->write, [] {});
}
