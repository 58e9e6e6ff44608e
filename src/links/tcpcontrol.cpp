#include "links/tcpcontrol.h"

#include "core/linkstatus.h"

#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QTimer>

TcpControl::TcpControl(QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_connectTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(kConnectTimeout);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            dropSocket();
            m_lastError = tr("Connection timed out");
            end(Ended::Failed);
        }
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer->stop();
        Q_EMIT connected();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_socket->bytesAvailable() > 0) {
            Q_EMIT dataArrived(m_socket->bytesAvailable());
        }
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TcpControl::bytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpControl::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        deliverPending();
        if (m_ended == Ended::No) {
            end(Ended::PeerClosed);
        }
    });
}

void TcpControl::setConnectTimeout(std::chrono::milliseconds timeout)
{
    m_connectTimer->setInterval(timeout);
}

void TcpControl::connectToRouter()
{
    dropSocket();
    m_ended = Ended::No;
    m_lastError.clear();
    // Started before connectToHost() so that an error raised inside that call can still stop it.
    m_connectTimer->start();
    m_socket->connectToHost(m_host, m_port);
}

QString TcpControl::linkName() const
{
    // Both values go into one arg() call, so a host such as "fe80::1%2" keeps its "%2" instead of
    // having the port put there.
    return QStringLiteral("tcp %1:%2").arg(m_host, QString::number(m_port));
}

void TcpControl::close()
{
    m_connectTimer->stop();
    // Give what is still queued one chance to leave before the connection goes.
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() > 0) {
        m_socket->flush();
    }
    dropSocket();
    m_ended = Ended::No;
}

void TcpControl::dropSocket()
{
    // Our own abort must not read as a peer close or an error.
    m_socket->blockSignals(true);
    m_socket->abort();
    m_socket->blockSignals(false);
}

TcpState TcpControl::state() const
{
    // A finished attempt leaves the socket unconnected, which by itself would read as Closed, so
    // the recorded outcome is looked at first.
    switch (m_ended) {
    case Ended::PeerClosed:
        return TcpState::PeerClosing;
    case Ended::Failed:
        return TcpState::Error;
    case Ended::No:
        break;
    }
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        return TcpState::Closed;
    case QAbstractSocket::HostLookupState:
        return TcpState::ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return TcpState::Connecting;
    case QAbstractSocket::ConnectedState:
        return TcpState::Connected;
    case QAbstractSocket::BoundState:
        return TcpState::Open;
    case QAbstractSocket::ListeningState:
        return TcpState::Listening;
    case QAbstractSocket::ClosingState:
        return TcpState::PeerClosing;
    }
    return TcpState::Error;
}

bool TcpControl::send(QByteArrayView data)
{
    if (state() != TcpState::Connected) {
        return false;
    }
    // True means the socket took every byte into its buffer, not that the peer has received them.
    return m_socket->write(data.data(), data.size()) == data.size();
}

qint64 TcpControl::bytesToWrite() const
{
    return m_socket->bytesToWrite();
}

QByteArray TcpControl::takeData()
{
    // What has come, without the room the socket's buffer held past it (readAll leaves 16 KiB
    // more): a chunk that owns just its bytes is kept as it came, not copied.
    QByteArray data = m_socket->read(m_socket->bytesAvailable());
    data.squeeze();
    return data;
}

void TcpControl::checkEnded()
{
    // Each round reads what has come; an end shows once nothing is left before it. Bounded, so a
    // peer that keeps sending cannot hold the caller.
    constexpr int kRounds = 8;
    const QScopedValueRollback checking(m_checking, true);
    for (int round = 0;
         round < kRounds && state() == TcpState::Connected && m_socket->waitForReadyRead(0);
         ++round) {
    }
}

void TcpControl::deliverPending()
{
    if (m_socket->bytesAvailable() > 0) {
        Q_EMIT dataArrived(m_socket->bytesAvailable());
    }
}

void TcpControl::onError()
{
    if (m_checking && m_socket->error() == QAbstractSocket::SocketTimeoutError) {
        return; // the check's wait found nothing: the connection is up
    }
    m_connectTimer->stop();
    m_lastError = m_socket->errorString();
    // An ordinary close by the peer also arrives as RemoteHostClosedError: that is PeerClosing,
    // reached only after everything the peer sent has been handed on.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        deliverPending();
        end(Ended::PeerClosed);
        return;
    }
    end(Ended::Failed);
}

void TcpControl::end(Ended how)
{
    const bool first = m_ended == Ended::No;
    // Set before ended() goes out, so a slot that calls state() already sees the outcome. An error
    // and the disconnect after it give one signal.
    m_ended = how;
    if (first) {
        Q_EMIT ended();
    }
}
