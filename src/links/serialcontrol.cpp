#include "links/serialcontrol.h"

#include "links/serialline.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

// The port's reason without the full stop Windows ends it with: the sentence around it ends
// with its own.
QString reasonOf(const QSerialPort &port)
{
    QString reason = port.errorString().trimmed();
    while (reason.endsWith(u'.')) {
        reason.chop(1);
    }
    return reason;
}

// The reason an open failed. Another program holding the port shows as a permission error (its
// lock file, or the exclusive open); say so when the device itself may be read and written.
QString openFailure(const QSerialPort &port, const QString &device)
{
    if (port.error() == QSerialPort::PermissionError && deviceAllowsReadWrite(device)) {
        return SerialControl::tr("the device is in use by another program");
    }
    return reasonOf(port);
}

// Empties the driver's input. On Windows Qt's clear() also aborts the read it has under way, which
// then ends in a resource error and leaves the port reading nothing more; clearing the input
// alone does not.
void discardDriverInput(QSerialPort &port)
{
#if defined(Q_OS_WIN)
    ::PurgeComm(port.handle(), PURGE_RXCLEAR);
#else
    port.clear(QSerialPort::Input);
#endif
}

} // namespace

SerialControl::SerialControl(QObject *parent)
    : QObject(parent), m_port(new QSerialPort(this)),
      m_arrivals(new ArrivalWatch(m_port, [this] { takeArrivals(); }))
{
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialControl::onError);
    connect(m_port, &QSerialPort::bytesWritten, this, &SerialControl::bytesWritten);
}

QString SerialControl::portText(const QString &device) const
{
    if (m_deviceGiven) {
        return tr("The serial device %1").arg(device);
    }
    return tr("Port %1 (%2)").arg(QString::number(m_portNumber), device);
}

void SerialControl::setDevice(const QString &device)
{
    m_deviceGiven = true;
    setPortNameRule([device](int) { return device; });
}

void SerialControl::takeArrivals()
{
    const QByteArray arrived = m_port->readAll();
    const qsizetype room = qMax<qsizetype>(0, kInputLimit - m_input.size());
    if (arrived.size() > room) {
        m_dropped += arrived.size() - room;
    }
    m_input.append(arrived.first(qMin(room, arrived.size())));
}

void SerialControl::onError(QSerialPort::SerialPortError error)
{
    // A port whose far end hung up or whose adapter was pulled repeats its error endlessly and
    // stays open: close it on the first one, so the monitor shows it closed. What it had already
    // received is kept for the next read.
    if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) &&
        m_port->isOpen()) {
        m_errorKind = Error::PortFailed;
        //: %1 is "Port 1 (/dev/ttyS0)" or "The serial device /dev/ttyS0"
        m_error = tr("%1 failed and was closed: %2")
                      .arg(portText(deviceName(m_portNumber)), reasonOf(*m_port));
        m_closeReason = m_error;
        takeArrivals();
        m_inputAfterClose = !m_input.isEmpty();
        m_port->close();
        Q_EMIT failed();
    }
}

void SerialControl::setPortNameRule(PortNameRule rule)
{
    m_portNameRule = std::move(rule);
    Q_EMIT portNameRuleChanged();
}

QString SerialControl::deviceName(int port) const
{
    return m_portNameRule ? m_portNameRule(port) : defaultPortDeviceName(port);
}

QString SerialControl::linkName() const
{
    return QStringLiteral("serial %1 %2 %3")
        .arg(QString::number(m_portNumber), deviceName(m_portNumber),
             serialSettingsText(m_settings));
}

bool SerialControl::isOpen() const
{
    return m_port->isOpen();
}

void SerialControl::close()
{
    m_closeReason.clear();
    m_inputAfterClose = false;
    m_input = QByteArray();
    if (m_port->isOpen()) {
        m_port->close();
    }
}

bool SerialControl::open(const SerialSettings &settings)
{
    if (m_port->isOpen()) {
        return true;
    }
    m_settings = settings;
    m_closeReason.clear();
    m_inputAfterClose = false;
    m_input = QByteArray();
    m_dropped = 0;
    const QString device = deviceName(m_portNumber);
    if (device.isEmpty()) {
        return fail(Error::NoSuchPort,
                    tr("Port %1 does not exist on this computer.").arg(m_portNumber));
    }
    if (m_settings.stopBits == SerialSettings::StopBits::OneAndHalf && !kOffersOneAndHalfStopBits) {
        return fail(Error::UnsupportedSettings,
                    //: %1 is "Port 1 (/dev/ttyS0)" or "The serial device /dev/ttyS0"
                    tr("%1 cannot use 1.5 stop bits: serial ports on this system offer 1 or 2 "
                       "stop bits.")
                        .arg(portText(device)));
    }
    m_port->setPortName(device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        // The same sentence on every system, whatever words its library has for it.
        if (m_port->error() == QSerialPort::DeviceNotFoundError) {
            //: %1 is "Port 1 (/dev/ttyS0)" or "The serial device /dev/ttyS0"
            return fail(Error::NoSuchPort,
                        tr("%1 does not exist on this computer.").arg(portText(device)));
        }
        //: %1 is "Port 1 (/dev/ttyS0)" or "The serial device /dev/ttyS0"
        return fail(
            Error::OpenFailed,
            tr("%1 cannot be opened: %2.").arg(portText(device), openFailure(*m_port, device)));
    }
    if (!applyLineSettings(*m_port, m_settings)) {
        const QString why = reasonOf(*m_port);
        m_port->close();
        //: %1 is "Port 1 (/dev/ttyS0)" or "The serial device /dev/ttyS0"
        return fail(Error::SettingsRefused,
                    tr("%1 cannot use the settings %2: %3.")
                        .arg(portText(device), serialSettingsText(m_settings), why));
    }
    m_port->clear();
    m_arrivals->start();
    m_errorKind = Error::None;
    return true;
}

std::optional<QByteArray> SerialControl::takeInput()
{
    if (!m_port->isOpen()) {
        if (!std::exchange(m_inputAfterClose, false)) {
            return std::nullopt;
        }
        return std::exchange(m_input, QByteArray());
    }
    takeArrivals();
    return std::exchange(m_input, QByteArray());
}

bool SerialControl::send(QByteArrayView data)
{
    if (!m_port->isOpen()) {
        return false;
    }
    return m_port->write(data.data(), data.size()) == data.size();
}

qint64 SerialControl::bytesToWrite() const
{
    return m_port->isOpen() ? m_port->bytesToWrite() : 0;
}

bool SerialControl::clearInput()
{
    // What a failed port kept for its last read goes too.
    m_input = QByteArray();
    m_inputAfterClose = false;
    if (!m_port->isOpen()) {
        return false;
    }
    discardDriverInput(*m_port);
    m_port->readAll();
    return true;
}

bool SerialControl::fail(Error kind, const QString &description)
{
    m_errorKind = kind;
    m_error = description;
    return false;
}
