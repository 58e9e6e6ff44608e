#pragma once

#include <QString>

// States reported by the TCP control, as the monitor reads them; the order is that of the
// captions the status label shows (tcpStatus).
enum class TcpState {
    Closed,
    Open,
    Listening,
    ConnectionPending,
    ResolvingHost,
    HostResolved,
    Connecting,
    Connected,
    PeerClosing,
    Error,
};

struct TcpStatus
{
    QString caption;
    bool up = false;
};

// The monitor's caption for a TCP state.
TcpStatus tcpStatus(TcpState state);

// The captions of a TCP link closed or open, and of a serial port.
inline const QString kClosedCaption = QStringLiteral("Closed");
inline const QString kOpenCaption = QStringLiteral("Open");
