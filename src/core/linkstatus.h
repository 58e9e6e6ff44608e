#pragma once

#include <QString>

// States reported by the TCP control, as the monitor reads them.
namespace tcpstate {
inline constexpr int kClosed = 0;
inline constexpr int kOpen = 1;
inline constexpr int kListening = 2;
inline constexpr int kConnectionPending = 3;
inline constexpr int kResolvingHost = 4;
inline constexpr int kHostResolved = 5;
inline constexpr int kConnecting = 6;
inline constexpr int kConnected = 7;
inline constexpr int kPeerClosing = 8;
inline constexpr int kError = 9;
} // namespace tcpstate

struct TcpStatus
{
    QString caption;
    bool up = false;
};

// The monitor's caption for a TCP state; values outside 0 to 9 give an empty caption.
TcpStatus tcpStatus(int state);

inline const QString kPortOpenCaption = QStringLiteral("Open");
inline const QString kPortClosedCaption = QStringLiteral("Closed");
