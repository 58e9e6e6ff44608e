#include "linksupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

QTcpSocket *nextPeer(QTcpServer &server)
{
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
    while ((end = m_pending.indexOf('\r')) >= 0) {
        const QByteArray command = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        m_commands.append(command);
        out += m_reply(command);
    }
    return out;
}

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

FakeRouter::FakeRouter(CommandSplitter::Reply reply)
    : m_server(new QTcpServer(this)), m_splitter(std::make_shared<CommandSplitter>(reply))
{
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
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

PtyPeer::PtyPeer()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // The line passes bytes unchanged, as a serial cable does.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slaveName = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPeer::readMaster);
}

PtyPeer::~PtyPeer()
{
    hangUp();
}

void PtyPeer::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0) {
            if (got == 0 || errno != EAGAIN) {
                m_notifier->setEnabled(false); // the panel closed its end
            }
            return;
        }
        const QByteArray bytes(buffer, got);
        if (m_splitter) {
            const QByteArray out = m_splitter->feed(bytes);
            if (!out.isEmpty()) {
                write(out);
            }
        }
        m_received += bytes;
    }
}

QByteArray PtyPeer::takeReceived()
{
    readMaster();
    return std::exchange(m_received, {});
}

void PtyPeer::write(const QByteArray &bytes)
{
    if (m_master >= 0 && ::write(m_master, bytes.constData(), bytes.size()) != bytes.size()) {
        qWarning("pseudo-terminal write failed");
    }
}

qint64 PtyPeer::writeSome(const QByteArray &bytes)
{
    if (m_master < 0) {
        return 0;
    }
    const ssize_t wrote = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    return wrote > 0 ? wrote : 0;
}

void PtyPeer::answerWith(CommandSplitter::Reply reply)
{
    m_splitter = std::make_unique<CommandSplitter>(std::move(reply));
}

void PtyPeer::hangUp()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    for (int *fd : {&m_master, &m_slave}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

SimulatorProcess::~SimulatorProcess()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool SimulatorProcess::start(const QStringList &arguments)
{
    m_process.setProgram(m_program);
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    static const QRegularExpression kListening(QStringLiteral("tcp: listening on .*:(\\d+)"));
    static const QRegularExpression kPty(QStringLiteral("pseudo-terminal (\\S+)"));
    const bool wantPty = arguments.contains(QStringLiteral("--pty"));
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

void SimulatorProcess::limitDescriptors(int count)
{
    m_process.setChildProcessModifier([count] {
        const rlimit limit{rlim_t(count), rlim_t(count)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
}

qint64 SimulatorProcess::cpuMilliseconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Fields 14 and 15, after the command name in parentheses.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

QString SimulatorProcess::output()
{
    m_output += QString::fromLatin1(m_process.readAllStandardOutput());
    return m_output;
}

} // namespace testsupport
