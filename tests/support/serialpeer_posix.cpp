#include "linksupport.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

const bool SerialPeer::kCanHangUp = true;
const QString kMissingSerialDevice = QStringLiteral("/dev/ttyNOPE-panel-test");

SerialPeer::SerialPeer()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        m_whyNot = QStringLiteral("cannot make a pseudo-terminal: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The line passes bytes unchanged, as a serial cable does.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_deviceName = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialPeer::readLine);
}

SerialPeer::~SerialPeer()
{
    hangUp();
}

bool SerialPeer::isValid() const
{
    return m_master >= 0;
}

void SerialPeer::readLine()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = m_master >= 0 ? ::read(m_master, buffer, sizeof buffer) : 0;
        if (got <= 0) {
            if ((got == 0 || errno != EAGAIN) && m_notifier) {
                m_notifier->setEnabled(false); // the panel closed its end
            }
            return;
        }
        arrived(QByteArray(buffer, got));
    }
}

void SerialPeer::write(const QByteArray &bytes)
{
    if (m_master >= 0 && ::write(m_master, bytes.constData(), bytes.size()) != bytes.size()) {
        qWarning("pseudo-terminal write failed");
    }
}

qint64 SerialPeer::writeSome(const QByteArray &bytes)
{
    if (m_master < 0) {
        return 0;
    }
    const ssize_t wrote = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    return wrote > 0 ? wrote : 0;
}

void SerialPeer::hangUp()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    for (int *fd : {&m_master, &m_slave}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

SimulatorLine simulatorLine()
{
    return {{QStringLiteral("--pty")}, {}};
}

} // namespace testsupport
