#pragma once

#include <QString>

#include <functional>

// The device that port number n of the port list opens:
//   Windows: COMn.
//   Linux:   1-32 /dev/ttyS0-/dev/ttyS31 (COMn is ttyS(n-1)), 33-52 /dev/ttyUSB0-/dev/ttyUSB19,
//            53-72 /dev/ttyACM0-/dev/ttyACM19.
//   macOS:   device names carry the adapter's serial number, so n is the n-th port the system
//            lists, sorted by device name.
// Any other number gives an empty name, which no port opens.
QString defaultPortDeviceName(int port);

// The port numbers the port list offers.
inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 72;

// Which device a port number opens; a serial control can be given another rule (tests point it at
// a pseudo-terminal).
using PortNameRule = std::function<QString(int port)>;

// Whether this user may read and write device: a permission error on a port that passes is
// another program holding it. Windows opens COM ports exclusively and says no more than
// "access denied", which is that case.
bool deviceAllowsReadWrite(const QString &device);
