/*
 * Plays the far end of a serial line with a pseudo-terminal: the peer keeps the master, and the
 * slave's device name is what the other side opens. A notifier on the master drives readLine(),
 * which hands each chunk to arrived(). A negative m_master marks a peer without a line, so reading
 * and writing check it first.
 */
#include "links/serialline.h"
#include "linksupport.h"

#include <QSocketNotifier>

#include <unistd.h>

namespace testsupport {

const bool SerialPeer::kCanHangUp = true;
const QString kMissingSerialDevice = QStringLiteral("/dev/ttyNOPE-panel-test");

SerialPeer::SerialPeer()
{
    QString why;
    const std::optional<PseudoTerminalPair> pair = openRawPseudoTerminal(&why);
    if (!pair) {
        m_whyNot = QStringLiteral("cannot make a pseudo-terminal: %1").arg(why);
        return;
    }
    m_master = pair->master;
    m_slave = pair->slave;
    m_deviceName = pair->device;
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
            // EAGAIN only means that nothing is waiting, so the notifier stays on. After end of
            // file or another error the descriptor could stay ready and wake it endlessly.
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
    // An error, a full terminal included, counts as 0 bytes taken.
    return wrote > 0 ? wrote : 0;
}

void SerialPeer::hangUp()
{
    // Off before the descriptor is closed, because its number can be reused.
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
