#include "linksupport.h"

#include "links/serialline.h"

#include <QSerialPort>

namespace testsupport {

namespace {

// A COM port's output waits in its driver; beyond this the peer takes no more for now.
constexpr qint64 kMaxQueued = 64 * 1024;
// Looks for arriving bytes more often than the panel does, so that the tests wait less.
constexpr std::chrono::milliseconds kPoll{20};
constexpr int kWriteWaitMs = 5000;

// The panel's and the router's end of the null-modem pair the test script made.
QStringList linePorts()
{
    const QStringList ports = qEnvironmentVariable("RTR_TEST_SERIAL_LINE").split(u',');
    return ports.size() == 2 && !ports[0].isEmpty() && !ports[1].isEmpty() ? ports : QStringList{};
}

// Empties what an earlier test left in one end of the line.
void drain(const QString &name)
{
    QSerialPort port(name);
    if (port.open(QIODevice::ReadWrite)) {
        port.waitForReadyRead(10);
        port.clear();
        port.readAll();
    }
}

} // namespace

const bool SerialPeer::kCanHangUp = false;
const QString kMissingSerialDevice = QStringLiteral("COM250");

SerialPeer::SerialPeer()
{
    const QStringList ports = linePorts();
    if (ports.isEmpty()) {
        m_whyNot = QStringLiteral("no serial line: RTR_TEST_SERIAL_LINE names no pair of COM "
                                  "ports joined by a null-modem cable (\"COM31,COM32\")");
        return;
    }
    m_deviceName = ports[0];
    drain(m_deviceName);
    m_port = new QSerialPort(ports[1], this);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_whyNot = QStringLiteral("cannot open %1: %2").arg(ports[1], m_port->errorString());
        delete m_port;
        m_port = nullptr;
        return;
    }
    m_port->clear();
    m_port->readAll();
    auto *arrivals = new ArrivalWatch(
        m_port, [this] { readLine(); }, kPoll);
    arrivals->start();
}

SerialPeer::~SerialPeer()
{
    hangUp();
}

bool SerialPeer::isValid() const
{
    return m_port != nullptr;
}

void SerialPeer::readLine()
{
    if (m_port) {
        if (const QByteArray bytes = m_port->readAll(); !bytes.isEmpty()) {
            arrived(bytes);
        }
    }
}

void SerialPeer::write(const QByteArray &bytes)
{
    // Out of the port before it returns, as a write into a pseudo-terminal is.
    if (m_port && m_port->write(bytes) == bytes.size()) {
        m_port->waitForBytesWritten(kWriteWaitMs);
    }
}

qint64 SerialPeer::writeSome(const QByteArray &bytes)
{
    if (!m_port || m_port->bytesToWrite() >= kMaxQueued) {
        return 0;
    }
    return std::max<qint64>(m_port->write(bytes), 0);
}

void SerialPeer::hangUp()
{
    if (m_port) {
        m_port->close();
        delete m_port;
        m_port = nullptr;
    }
}

SimulatorLine simulatorLine()
{
    const QStringList ports = linePorts();
    if (ports.isEmpty()) {
        return {{QStringLiteral("--pty")}, {}}; // the simulator says why it has no line
    }
    drain(ports[0]);
    drain(ports[1]);
    return {{QStringLiteral("--serial"), ports[1]}, ports[0]};
}

} // namespace testsupport
