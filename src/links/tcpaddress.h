#pragma once

#include <QString>

// What the TCP link can be asked to reach, and the address and port the panel offers first.
inline constexpr quint16 kLowestTcpPort = 1;
inline constexpr quint16 kHighestTcpPort = 65535;
inline constexpr char kDefaultHost[] = "127.0.0.1";
inline constexpr char kDefaultTcpPort[] = "23";

// A dotted address, or a host name that can be spelt for the resolver.
bool isUsableHost(const QString &host);
