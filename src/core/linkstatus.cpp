/*
 * Looks up a TCP state's caption by its number and marks only Connected as up.
 */
#include "core/linkstatus.h"

#include <array>

TcpStatus tcpStatus(TcpState state)
{
    static const std::array<QString, 10> kCaptions = {
        kClosedCaption,
        kOpenCaption,
        QStringLiteral("Listening"),
        QStringLiteral("Connection pending"),
        QStringLiteral("Resolving host"),
        QStringLiteral("Host resolved"),
        QStringLiteral("Connecting"),
        QStringLiteral("Connected"),
        QStringLiteral("Peer is closing the connection"),
        QStringLiteral("Error"),
    };
    const auto index = static_cast<size_t>(state);
    // A number outside the enumeration, a negative one included since the cast makes it huge,
    // gives an empty caption and not up.
    if (index >= kCaptions.size()) {
        return {};
    }
    return {kCaptions[index], state == TcpState::Connected};
}
