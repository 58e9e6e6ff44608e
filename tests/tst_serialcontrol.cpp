// The serial link on its own, against the far end of a pseudo-terminal pair (a COM port pair
// under Wine).
#include "links/serialcontrol.h"
#include "linksupport.h"
#include "trywait.h"

#include <QSerialPort>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace testsupport;

class TestSerialControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithItsSettings();
    void openFailures_data();
    void openFailures();
    void farEndHangUpClosesPort();
    void unreadInputIsBounded();
    void lastReplyKeptAfterHangUp_data();
    void lastReplyKeptAfterHangUp();
    void staleInputDiscardedAtOpen();

private:
    std::unique_ptr<SerialPeer> m_peer;
    // Declared after the peer, so that it is also destroyed first if cleanup() did not get to it.
    std::unique_ptr<SerialControl> m_port;
};

void TestSerialControl::init()
{
    m_peer = std::make_unique<SerialPeer>();
    QVERIFY2(m_peer->isValid(), qPrintable(m_peer->whyNot()));
    m_port = std::make_unique<SerialControl>(nullptr);
    const QString device = m_peer->deviceName();
    m_port->setPortNameRule([device](int port) {
        return port == 1   ? device
               : port == 2 ? kMissingSerialDevice
               : port == 4 ? QStringLiteral("/dev/null") // a device that is no serial port
                           : QString();
    });
}

void TestSerialControl::cleanup()
{
    // The link closes its port before the far end goes, so the end of a test does not look like a
    // hang-up.
    m_port.reset();
    m_peer.reset();
}

void TestSerialControl::opensWithItsSettings()
{
    SerialSettings settings;
    settings.baud = 38400;
    m_port->setPortNumber(1);
    QVERIFY2(m_port->open(settings), qPrintable(m_port->errorDescription()));
    QVERIFY(m_port->isOpen());
    QCOMPARE(m_port->error(), SerialControl::Error::None);
    QCOMPARE(m_port->findChild<QSerialPort *>()->baudRate(), 38400);
    QVERIFY(m_port->send(".RS1\r"));
    QByteArray line;
    QVERIFY(QTest::qWaitFor([&] { return (line += m_peer->takeReceived()).size() >= 5; }));
    QCOMPARE(line, QByteArray(".RS1\r"));
    m_peer->write("Camera 1\r\n");
    TRY_COMPARE(m_port->inputCount(), 10);
    QCOMPARE(m_port->takeInput(), std::optional<QByteArray>("Camera 1\r\n"));
    m_port->close();
    QVERIFY(!m_port->isOpen());
    QVERIFY(!m_port->send("x"));
    QCOMPARE(m_port->takeInput(), std::nullopt);

#if !defined(Q_OS_WIN)
    // Every part of the settings reaches the port, not the rate alone. A pseudo-terminal takes
    // odd parity, 5 data bits and 2 stop bits (and applies only some of them); a port that
    // refuses any of them fails the open instead. (Under Wine a COM port on a pseudo-terminal
    // refuses every setting once 5 data bits were asked for, so this is left to POSIX.)
    settings.parity = SerialSettings::Parity::Odd;
    settings.dataBits = 5;
    settings.stopBits = SerialSettings::StopBits::Two;
    if (m_port->open(settings)) {
        const auto *port = m_port->findChild<QSerialPort *>();
        QCOMPARE(port->parity(), QSerialPort::OddParity);
        QCOMPARE(port->dataBits(), QSerialPort::Data5);
        QCOMPARE(port->stopBits(), QSerialPort::TwoStop);
        m_port->close();
    } else {
        QCOMPARE(m_port->error(), SerialControl::Error::SettingsRefused);
    }
#endif
}

void TestSerialControl::openFailures_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("oneAndHalfStopBits");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<SerialControl::Error>("error");
    QTest::addColumn<QString>("mention");
    QTest::addColumn<bool>("evenParity");
    QTest::newRow("no device for the number")
        << 3 << false << false << SerialControl::Error::NoSuchPort
        << QStringLiteral("does not exist on this computer") << false;
    QTest::newRow("device that does not exist")
        << 2 << false << false << SerialControl::Error::NoSuchPort
        << QStringLiteral("Port 2 (%1) does not exist on this computer.").arg(kMissingSerialDevice)
        << false;
    QTest::newRow("1.5 stop bits")
        << 1 << true << false << SerialControl::Error::UnsupportedSettings
        << QStringLiteral("cannot use 1.5 stop bits") << false;
    QTest::newRow("held by another program")
        << 1 << false << true << SerialControl::Error::OpenFailed
        << QStringLiteral("in use by another program") << false;
    // Closed again: a port left open with settings it refused was taken as open by the next
    // Apply.
    QTest::newRow("settings the line refuses")
        << 1 << false << false << SerialControl::Error::SettingsRefused
        << QStringLiteral("cannot use the settings 9600,E,8,1") << true;
#if !defined(Q_OS_WIN)
    // Its own reason, not "in use by another program": the device can be read and written.
    QTest::newRow("a device that is no serial port")
        << 4 << false << false << SerialControl::Error::OpenFailed
        << QString::fromLocal8Bit(std::strerror(ENOTTY)) << false;
#endif
}

void TestSerialControl::openFailures()
{
    QFETCH(int, port);
    QFETCH(bool, oneAndHalfStopBits);
    QFETCH(bool, heldElsewhere);
    QFETCH(SerialControl::Error, error);
    QFETCH(QString, mention);
    QFETCH(bool, evenParity);
    if (oneAndHalfStopBits && SerialControl::kOffersOneAndHalfStopBits) {
        QSKIP("this system's serial ports offer 1.5 stop bits");
    }
    QSerialPort holder(m_peer->deviceName());
    if (heldElsewhere) {
        QVERIFY(holder.open(QIODevice::ReadWrite));
        if (QSerialPort second(m_peer->deviceName()); second.open(QIODevice::ReadWrite)) {
            QSKIP("no counterpart: this system lets a port be opened twice (Wine does), so no "
                  "program can hold it");
        }
    }
    SerialSettings settings;
    if (oneAndHalfStopBits) {
        settings.stopBits = SerialSettings::StopBits::OneAndHalf;
    }
    if (evenParity) {
        settings.parity = SerialSettings::Parity::Even;
    }
    m_port->setPortNumber(static_cast<qint16>(port));
    if (evenParity && m_port->open(settings)) {
        QSKIP("this line takes even parity (a pseudo-terminal refuses it only on Linux)");
    }
    QVERIFY(!m_port->open(settings));
    QVERIFY(!m_port->isOpen());
    QCOMPARE(m_port->error(), error);
    QVERIFY2(m_port->errorDescription().contains(mention), qPrintable(m_port->errorDescription()));
    QVERIFY2(m_port->errorDescription().startsWith(QStringLiteral("Port %1 ").arg(port)),
             qPrintable(m_port->errorDescription()));
}

void TestSerialControl::farEndHangUpClosesPort()
{
    if (!SerialPeer::kCanHangUp) {
        QSKIP("no counterpart: a COM port's line cannot hang up, it only goes quiet");
    }
    m_port->setPortNumber(1);
    QVERIFY(m_port->open(SerialSettings{}));
    m_peer->hangUp();
    // The closing is noticed in the event loop, so it is waited for; error() and closeReason() are
    // read afterwards.
    TRY_VERIFY(!m_port->isOpen());
    QCOMPARE(m_port->error(), SerialControl::Error::PortFailed);
    QVERIFY2(m_port->closeReason().contains(QStringLiteral("failed and was closed")),
             qPrintable(m_port->closeReason()));
    // A close from the program leaves no reason.
    m_port->close();
    QVERIFY(m_port->closeReason().isEmpty());
}

void TestSerialControl::unreadInputIsBounded()
{
    // Input nobody reads used to grow without limit; now it stops at the bound, and the rest is
    // dropped and counted.
    m_port->setPortNumber(1);
    QVERIFY(m_port->open(SerialSettings{}));
    // Sends half a MiB more than the link keeps.
    QVERIFY(m_peer->pour(SerialControl::kInputLimit + 512 * 1024, 20000));
    TRY_COMPARE(m_port->inputCount(), SerialControl::kInputLimit);
    // Whatever the driver still holds comes with the read, and is counted if it does not fit.
    const std::optional<QByteArray> input = m_port->takeInput();
    QVERIFY(input);
    QCOMPARE(input->size(), SerialControl::kInputLimit);
    // No exact figure is asked for, since how much the driver still held at the read can vary.
    QVERIFY(m_port->takeDroppedCount() > 0);
    QCOMPARE(m_port->takeDroppedCount(), 0); // counted once
    QCOMPARE(m_port->inputCount(), 0);
}

void TestSerialControl::lastReplyKeptAfterHangUp_data()
{
    // Both rows start from the same kept reply; they differ in whether it is read or thrown away.
    QTest::addColumn<bool>("clearFirst");
    QTest::newRow("read") << false;
    QTest::newRow("cleared") << true;
}

void TestSerialControl::lastReplyKeptAfterHangUp()
{
    // The far end sends its last reply and hangs up: the reply is still read, then the port
    // reads as closed.
    if (!SerialPeer::kCanHangUp) {
        QSKIP("no counterpart: a COM port's line cannot hang up, it only goes quiet");
    }
    QFETCH(bool, clearFirst);
    m_port->setPortNumber(1);
    QVERIFY(m_port->open(SerialSettings{}));
    m_peer->write("Camera 1\r\n");
    // The reply must be inside the link before the line drops, or the test would depend on which
    // of the two came first.
    TRY_COMPARE(m_port->inputCount(), 10);
    m_peer->hangUp();
    TRY_VERIFY(!m_port->isOpen());
    if (clearFirst) {
        // Clear and a download start discard what was kept, as they discard any input.
        QVERIFY(!m_port->clearInput());
    } else {
        QCOMPARE(m_port->takeInput(), std::optional<QByteArray>("Camera 1\r\n"));
    }
    // The kept reply is handed out once. After that a closed port gives no value, not an empty
    // one.
    QCOMPARE(m_port->takeInput(), std::nullopt);
}

void TestSerialControl::staleInputDiscardedAtOpen()
{
    // What waited on the line before the port was opened is not the router's answer to anything.
    m_peer->write("stale\r");
    m_port->setPortNumber(1);
    QVERIFY2(m_port->open(SerialSettings()), qPrintable(m_port->errorDescription()));
    testsupport::runDueEvents();
    QCOMPARE(m_port->inputCount(), 0);
    m_peer->write("new");
    TRY_COMPARE(m_port->inputCount(), 3);
}

// The waits need an event loop but no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestSerialControl)
#include "tst_serialcontrol.moc"
