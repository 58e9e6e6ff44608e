/*
 * Turns a port number into a device name, through a replaceable resolver if one is set and
 * otherwise by the platform's own rule.
 */
#include "portnames.h"

#if defined(Q_OS_MACOS)
#include <QSerialPortInfo>
#include <QStringList>
#endif

namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 72;
constexpr int kLastTtyS = 32;
constexpr int kLastTtyUSB = 52;

PortNameResolver &resolver()
{
    // A function-local static is built on first use, so it is ready even for a caller that runs
    // during static initialisation.
    static PortNameResolver current;
    return current;
}

} // namespace

QString defaultPortDeviceName(int port)
{
    if (port < kFirstPort || port > kLastPort) {
        return {};
    }
#if defined(Q_OS_WIN)
    return QStringLiteral("COM%1").arg(port);
#elif defined(Q_OS_MACOS)
    QStringList devices;
    // The ports are listed afresh on each call, so a number can move to another device when an
    // adapter is plugged in or removed.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        devices.append(info.systemLocation());
    }
    devices.sort();
    return port <= devices.size() ? devices.at(port - 1) : QString();
#else
    if (port <= kLastTtyS) {
        return QStringLiteral("/dev/ttyS%1").arg(port - 1);
    }
    if (port <= kLastTtyUSB) {
        // Port 34 gives 34 - 32 - 1 = 1, hence /dev/ttyUSB1.
        return QStringLiteral("/dev/ttyUSB%1").arg(port - kLastTtyS - 1);
    }
    return QStringLiteral("/dev/ttyACM%1").arg(port - kLastTtyUSB - 1);
#endif
}

void setPortNameResolver(PortNameResolver next)
{
    // Setting an empty function brings defaultPortDeviceName() back.
    resolver() = std::move(next);
}

QString portDeviceName(int port)
{
    return resolver() ? resolver()(port) : defaultPortDeviceName(port);
}
