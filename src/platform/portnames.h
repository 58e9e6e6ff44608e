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

// What the serial control uses; tests point it at a pseudo-terminal.
using PortNameResolver = std::function<QString(int port)>;
void setPortNameResolver(PortNameResolver resolver);
QString portDeviceName(int port);
