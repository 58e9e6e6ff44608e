/*
 * Turns a port list number into a device name, by arithmetic on Windows and Linux and from the
 * ports present on macOS, and asks the system whether a device may be read and written.
 */
#include "links/portnames.h"

#if defined(Q_OS_MACOS)
#include <QSerialPortInfo>
#include <QStringList>
#endif
#if defined(Q_OS_UNIX)
#include <QFile>

#include <unistd.h>
#endif

namespace {

// Each range starts one above the last number of the one before, so changing either value
// renumbers the ports after it.
constexpr int kLastTtyS = 32;
constexpr int kLastTtyUSB = 52;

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
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        devices.append(info.systemLocation());
    }
    devices.sort();
    // The list is read anew on each call, so plugging in an adapter can change which device a
    // number means.
    return port <= devices.size() ? devices.at(port - 1) : QString();
#else
    if (port <= kLastTtyS) {
        return QStringLiteral("/dev/ttyS%1").arg(port - 1);
    }
    // Port 33 gives 33 - 32 - 1 = 0, the first ttyUSB.
    if (port <= kLastTtyUSB) {
        return QStringLiteral("/dev/ttyUSB%1").arg(port - kLastTtyS - 1);
    }
    return QStringLiteral("/dev/ttyACM%1").arg(port - kLastTtyUSB - 1);
#endif
}

bool deviceAllowsReadWrite(const QString &device)
{
#if defined(Q_OS_UNIX)
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(device);
    return true;
#endif
}
