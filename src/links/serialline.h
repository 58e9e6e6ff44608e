#pragma once

#include "core/serialsettings.h"

#include <QObject>

#include <chrono>
#include <functional>

class QSerialPort;
class QTimer;

// What every user of a QSerialPort here does the same way: the serial control, the simulated
// router's line and the tests' peer.

// Sets the port to settings, with no flow control; false when the port refuses one of them (its
// errorString() says why).
bool applyLineSettings(QSerialPort &port, const SerialSettings &settings);

// Qt learns of arriving bytes from the driver's character event, which some Windows drivers never
// signal (Wine's COM ports on pseudo-terminals among them); a read also asks the driver itself.
inline constexpr std::chrono::milliseconds kArrivalPoll{50};

// Calls take whenever bytes may have come in on port: on readyRead and, on Windows, also every
// poll from start() until the port closes. A child of the port.
class ArrivalWatch : public QObject
{
public:
    ArrivalWatch(QSerialPort *port, std::function<void()> take,
                 std::chrono::milliseconds poll = kArrivalPoll);
    // After each open of the port.
    void start();

private:
    QTimer *m_poll = nullptr; // only where drivers may not signal
};
