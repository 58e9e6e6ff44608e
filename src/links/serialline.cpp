/*
 * Applies line settings to a Qt serial port and reports arriving bytes through a callback.
 * ArrivalWatch listens to readyRead and, on Windows, adds a timer that start() sets going and that
 * stops itself once the port is closed.
 */
#include "links/serialline.h"

#include <QSerialPort>
#include <QTimer>

namespace {

QSerialPort::Parity toQt(SerialSettings::Parity parity)
{
    switch (parity) {
    case SerialSettings::Parity::None:
        return QSerialPort::NoParity;
    case SerialSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case SerialSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case SerialSettings::Parity::Mark:
        return QSerialPort::MarkParity;
    case SerialSettings::Parity::Space:
        return QSerialPort::SpaceParity;
    }
    // Reached only by a value outside the enumeration; no parity is the fallback.
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(SerialSettings::StopBits stop)
{
    switch (stop) {
    case SerialSettings::StopBits::One:
        return QSerialPort::OneStop;
    case SerialSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case SerialSettings::StopBits::Two:
        return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

} // namespace

bool applyLineSettings(QSerialPort &port, const SerialSettings &settings)
{
    // The chain stops at the first refusal, so the port's error text belongs to that setting, and
    // the settings before it have already been made.
    return port.setBaudRate(settings.baud) &&
           port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) &&
           port.setParity(toQt(settings.parity)) && port.setStopBits(toQt(settings.stopBits)) &&
           port.setFlowControl(QSerialPort::NoFlowControl);
}

ArrivalWatch::ArrivalWatch(QSerialPort *port, std::function<void()> take,
                           [[maybe_unused]] std::chrono::milliseconds poll)
    : QObject(port)
{
    connect(port, &QSerialPort::readyRead, this, take);
#if defined(Q_OS_WIN)
    m_poll = new QTimer(this);
    m_poll->setInterval(poll);
    connect(m_poll, &QTimer::timeout, this, [this, port, take] {
        // The timer notices a close only at its next tick and then stops, which is why each open
        // needs a new start().
        if (port->isOpen()) {
            take();
        } else {
            m_poll->stop();
        }
    });
#endif
}

void ArrivalWatch::start()
{
    // Null except on Windows, where readyRead is not the only trigger.
    if (m_poll) {
        m_poll->start();
    }
}
