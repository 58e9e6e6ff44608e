#pragma once

#include "core/linkstatus.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QTcpSocket;
class QTimer;

// A TCP client that reports its connection as a TcpState for the link monitor and keeps a
// finished connection's outcome (PeerClosing after the peer closed, Error after a failed attempt)
// until Close or the next Connect, so that the monitor still shows it on its next tick.
class TcpControl : public QObject
{
    Q_OBJECT
public:
    // The usual bound of a TCP connect on the desktop; without one an attempt can retry forever.
    static constexpr std::chrono::seconds kConnectTimeout{20};

    explicit TcpControl(QObject *parent);

    // Tests shorten the bound to see an attempt that never answers end.
    void setConnectTimeout(std::chrono::milliseconds timeout);
    void setRemoteHost(const QString &host) { m_host = host; }
    void setRemotePort(quint16 port) { m_port = port; }
    // The link as the session log names it: "tcp HOST:PORT".
    QString linkName() const;

    void connectToRouter();
    void close();
    TcpState state() const;
    // Refused (false) unless connected: a socket still connecting would buffer the bytes and
    // send them later, unasked.
    bool send(QByteArrayView data);
    QByteArray takeData();
    // What send() took that has not yet been handed to the system.
    qint64 bytesToWrite() const;
    // Asks the system whether the peer has ended the connection: an end not yet told (under
    // Wine, a close that came as the connection was made was never told) ends it now, and
    // ended() comes before this returns. What came meanwhile is delivered first.
    void checkEnded();
    // Why the last attempt or connection ended, for a caller that wants to say more than "Error".
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // Bytes wait to be taken: as many as bytesAvailable, all that has come and not been taken.
    void dataArrived(qint64 bytesAvailable);
    void connected();
    // Bytes that send() took were handed to the system.
    void bytesWritten(qint64 bytes);
    // The connection or the attempt ended by itself: the peer closed it, or it failed
    // (lastError() says why). Not after close().
    void ended();

private:
    enum class Ended { No, PeerClosed, Failed };

    void onError();
    void end(Ended how);
    void deliverPending();
    void dropSocket();

    QTcpSocket *m_socket;
    QTimer *m_connectTimer;
    QString m_host;
    quint16 m_port = 0;
    Ended m_ended = Ended::No;
    bool m_checking = false; // in checkEnded(), whose wait of no time "times out"
    QString m_lastError;
};
