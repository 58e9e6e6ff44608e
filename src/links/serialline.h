#pragma once

#include "core/serialsettings.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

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
    Q_OBJECT
public:
    ArrivalWatch(QSerialPort *port, std::function<void()> take,
                 std::chrono::milliseconds poll = kArrivalPoll);
    // After each open of the port.
    void start();

private:
    QTimer *m_poll = nullptr; // only where drivers may not signal
};

#if defined(Q_OS_UNIX)
// A pseudo-terminal pair set raw, so that bytes pass unchanged as on a cable, its master end not
// blocking: the simulator's serial line and the tests' far end of one. Both ends are the caller's
// to close. None, with the system's reason in why, where the system makes none.
struct PseudoTerminalPair
{
    int master = -1;
    int slave = -1;
    QString device; // the slave's name, which the panel opens
};
std::optional<PseudoTerminalPair> openRawPseudoTerminal(QString *why);
#endif
