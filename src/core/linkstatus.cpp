#include "core/linkstatus.h"

#include <array>

TcpStatus tcpStatus(int state)
{
    static const std::array<QString, 10> kCaptions = {
        QStringLiteral("Closed"),
        QStringLiteral("Open"),
        QStringLiteral("Listening"),
        QStringLiteral("Connection pending"),
        QStringLiteral("Resolving host"),
        QStringLiteral("Host resolved"),
        QStringLiteral("Connecting"),
        QStringLiteral("Connected"),
        QStringLiteral("Peer is closing the connection"),
        QStringLiteral("Error"),
    };
    if (state < 0 || state >= static_cast<int>(kCaptions.size())) {
        return {};
    }
    return {kCaptions[static_cast<size_t>(state)], state == tcpstate::kConnected};
}
