#pragma once

#include "core/serialsettings.h"
#include "links/portnames.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <optional>
#include <utility>

class ArrivalWatch;

// A serial port by port number: open with line settings, close, read, send. Failures return false
// and leave their kind in error() and a sentence in errorDescription() that names the device and
// the reason.
class SerialControl : public QObject
{
    Q_OBJECT
public:
    explicit SerialControl(QObject *parent);

    void setPortNumber(qint16 port) { m_portNumber = port; }
    qint16 portNumber() const { return m_portNumber; }
    // The settings of the last open.
    SerialSettings settings() const { return m_settings; }

    enum class Error {
        None,
        NoSuchPort,          // no device for the port number, or none at its name
        UnsupportedSettings, // settings this system's ports do not offer
        OpenFailed,          // the system did not open the device (in use, no permission, ...)
        SettingsRefused,     // the device did not take the settings
        PortFailed,          // an open port failed (far end hung up, adapter pulled) and was closed
    };
    Error error() const { return m_errorKind; }

    // Whether this system's ports offer 1.5 stop bits: POSIX termios sets 1 or 2, and a request
    // for 1.5 silently gives 1, so open() refuses it there.
#if defined(Q_OS_UNIX)
    static constexpr bool kOffersOneAndHalfStopBits = false;
#else
    static constexpr bool kOffersOneAndHalfStopBits = true;
#endif

    // The most input that waits to be read: far more than a names reply burst. What arrives
    // beyond it is dropped and counted.
    static constexpr qsizetype kInputLimit = qsizetype(1) * 1024 * 1024;

    bool isOpen() const;
    // Opens the port numbered portNumber() with these settings; true when it is open (already
    // open: as it is).
    bool open(const SerialSettings &settings);
    // Closes the port and drops what it had received.
    void close();
    // All that has come in and not been read. After the port failed and closed, what it had
    // received before is still returned once; after that, and whenever the port is not open,
    // empty.
    std::optional<QByteArray> takeInput();
    // How many bytes were dropped because the input was full, since the last call.
    qint64 takeDroppedCount()
    {
        return std::exchange(m_dropped, 0);
    }
    bool send(QByteArrayView data);
    // What send() took that has not yet been handed to the system.
    qint64 bytesToWrite() const;
    // How many bytes wait to be read.
    qsizetype inputCount() const
    {
        return m_input.size();
    }
    // Discards everything received and not yet read, in the driver and in Qt, and what a failed
    // port kept, and gives its memory back; false when the port is not open.
    bool clearInput();

    QString errorDescription() const
    {
        return m_error;
    }
    // Why the port last closed by itself (its far end or adapter failed); empty while it is open
    // and after a close from the program.
    QString closeReason() const
    {
        return m_closeReason;
    }

    // The device a port number opens: the default rule unless another was given.
    void setPortNameRule(PortNameRule rule);
    QString deviceName(int port) const;
    // The link as the session log names it: "serial PORT DEVICE SETTINGS".
    QString linkName() const;

    // This one device for every port number; sentences then name the device, not a port number
    // the operator never gave.
    void setDevice(const QString &device);

Q_SIGNALS:
    void portNameRuleChanged();
    // Bytes that send() took were handed to the system.
    void bytesWritten(qint64 bytes);
    // The open port failed and was closed (closeReason() says why).
    void failed();

private:
    bool fail(Error kind, const QString &description);
    // "Port 1 (/dev/ttyS0)", or the device alone when one was given.
    QString portText(const QString &device) const;
    void takeArrivals();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort *m_port;
    ArrivalWatch *m_arrivals;
    qint16 m_portNumber = 1;
    SerialSettings m_settings;
    Error m_errorKind = Error::None;
    QString m_error;
    QString m_closeReason;
    // Input waits here, not in the port's own buffer, whose blocks cost far more than the bytes.
    QByteArray m_input;
    bool m_inputAfterClose = false;
    qint64 m_dropped = 0;
    PortNameRule m_portNameRule;
    bool m_deviceGiven = false;
};
