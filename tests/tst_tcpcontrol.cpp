/*
 * Runs TcpControl against a real server on the local machine and follows its state through
 * connecting, sending, failing, being closed by the peer and closing itself. init gives each test
 * a listening server and a client already pointed at it. A test then calls connectToRouter,
 * fetches the server's end of the connection with acceptPeer and compares what both ends see.
 * Connecting and delivery finish later, so results are waited for, while refusals and close are
 * checked at once.
 */
#include "core/linkstatus.h"
#include "links/tcpcontrol.h"
#include "linksupport.h"
#include "trywait.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

using testsupport::SilentListener;

// Qt Test calls init before each test and also before each data row, so no connection, state or
// error text carries over.
class TestTcpControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void connectsAndCarriesBytes();
    void refusesSendUnlessConnected();
    void failedAttemptsReadError_data();
    void failedAttemptsReadError();
    void attemptWithoutAnswerTimesOut();
    void peerCloseAfterData_data();
    void peerCloseAfterData();
    void closeAndReconnect();
    void closeSendsWhatWasQueued();

private:
    QTcpSocket *acceptPeer();

    std::unique_ptr<QTcpServer> m_server;
    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    std::unique_ptr<TcpControl> m_ws;
};

void TestTcpControl::init()
{
    m_server = std::make_unique<QTcpServer>();
    // No port is given, so the system picks a free one. It is known only once the server listens,
    // which is why the client's port is set afterwards.
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
    m_ws = std::make_unique<TcpControl>(nullptr);
    m_ws->setRemoteHost(QStringLiteral("127.0.0.1"));
    m_ws->setRemotePort(m_server->serverPort());
}

QTcpSocket *TestTcpControl::acceptPeer()
{
    // Callers check the result before using it, since a connection may fail to turn up.
    return testsupport::nextPeer(*m_server);
}

void TestTcpControl::connectsAndCarriesBytes()
{
    QCOMPARE(m_ws->state(), TcpState::Closed);
    m_ws->connectToRouter();
    TRY_COMPARE(m_ws->state(), TcpState::Connected);
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);

    // All 256 values are sent, including zero, carriage return and newline, so text conversion or
    // stopping at a terminator would show in either direction.
    const QByteArray everyByte = [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i) {
            all += static_cast<char>(i);
        }
        return all;
    }();
    QVERIFY(m_ws->send(everyByte));
    // TCP may deliver the bytes in pieces, so the full count is awaited before reading.
    TRY_COMPARE(peer->bytesAvailable(), everyByte.size());
    QCOMPARE(peer->readAll(), everyByte);

    QByteArray got;
    // The signal may come several times for one write, so each part taken is appended.
    connect(m_ws.get(), &TcpControl::dataArrived, this, [&] { got += m_ws->takeData(); });
    peer->write(everyByte);
    TRY_COMPARE(got.size(), everyByte.size());
    QCOMPARE(got, everyByte);
}

void TestTcpControl::refusesSendUnlessConnected()
{
    QVERIFY(!m_ws->send("x"));
    // While the attempt is under way the socket would buffer the bytes and send them later.
    m_ws->setRemoteHost(QStringLiteral("127.0.0.1"));
    m_ws->connectToRouter();
    // connectToRouter returns before the connection is made, and no events have run since, so the
    // attempt is still open when the next send is tried.
    QVERIFY(m_ws->state() != TcpState::Connected);
    QVERIFY(!m_ws->send(".RS1\r"));
    TRY_COMPARE(m_ws->state(), TcpState::Connected);
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    QVERIFY(m_ws->send("ok"));
    // Exactly two bytes may arrive. Had the refused ".RS1\r" been kept and sent later, the count
    // would reach seven.
    TRY_COMPARE(peer->bytesAvailable(), 2);
    QCOMPARE(peer->readAll(), QByteArray("ok"));
}

void TestTcpControl::failedAttemptsReadError_data()
{
    QTest::addColumn<QString>("host");
    // True swaps the server's port for one that refuses connections. The other row fails at the
    // name lookup, before any port matters.
    QTest::addColumn<bool>("refuse");
    QTest::newRow("connection refused") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("host not found") << testsupport::kUnresolvableHost << false;
}

void TestTcpControl::failedAttemptsReadError()
{
    QFETCH(QString, host);
    QFETCH(bool, refuse);
    // The object stays in scope for the whole test, so the port keeps refusing until the attempt
    // has ended.
    const testsupport::RefusingPort refusing;
    if (refuse) {
        QVERIFY(refusing.port() != 0);
        m_ws->setRemotePort(refusing.port());
    }
    m_ws->setRemoteHost(host);
    m_ws->connectToRouter();
    // A failing name lookup can take several seconds, hence the longer limit.
    TRY_COMPARE_WITH_TIMEOUT(m_ws->state(), TcpState::Error, 15000);
    QVERIFY(!m_ws->lastError().isEmpty());
    // The outcome stays until Close.
    testsupport::runDueEvents();
    QCOMPARE(m_ws->state(), TcpState::Error);
    m_ws->close();
    QCOMPARE(m_ws->state(), TcpState::Closed);
}

void TestTcpControl::attemptWithoutAnswerTimesOut()
{
    // A listener whose queue is full drops further connection requests unanswered, so the next
    // attempt hangs as one to a router that is switched off would.
    const SilentListener listener;
    QVERIFY(listener.port() != 0);
    const quint16 port = listener.port();

    // The client's own limit is set to half a second. Without it the test would depend on the
    // system's connection timeout, which can be far longer than the five seconds waited below.
    m_ws->setConnectTimeout(std::chrono::milliseconds(500));
    m_ws->setRemotePort(port);
    m_ws->connectToRouter();
    QVERIFY(m_ws->state() != TcpState::Connected);
    TRY_COMPARE_WITH_TIMEOUT(m_ws->state(), TcpState::Error, 5000);
    QCOMPARE(m_ws->lastError(), QStringLiteral("Connection timed out"));
}

void TestTcpControl::peerCloseAfterData_data()
{
    // False lets the event loop report the close; true finds it by calling checkEnded alone.
    QTest::addColumn<bool>("checked");
    QTest::newRow("told by the system") << false;
    // Under Wine a close that came as the connection was made was never told.
    QTest::newRow("found by the check, no event run") << true;
}

void TestTcpControl::peerCloseAfterData()
{
    QFETCH(bool, checked);
    m_ws->connectToRouter();
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    TRY_COMPARE(m_ws->state(), TcpState::Connected);

    QByteArray received;
    QList<TcpState> statesAtArrival;
    connect(m_ws.get(), &TcpControl::dataArrived, this, [&] {
        // The state is noted at each arrival, before the data is taken, to show later that the
        // last bytes were handed over before the state changed to PeerClosing.
        statesAtArrival.append(m_ws->state());
        received += m_ws->takeData();
    });
    QSignalSpy ended(m_ws.get(), &TcpControl::ended);
    peer->write("last words\r");
    if (checked) {
        // On a connection that is up the check finds nothing, and leaves it up.
        m_ws->checkEnded();
        QCOMPARE(m_ws->state(), TcpState::Connected);
        QVERIFY(m_ws->send("x"));
        // abort throws away whatever is still unsent, so the last words must have left the peer's
        // buffer first.
        QVERIFY(peer->waitForBytesWritten(5000));
        peer->abort();
        QDeadlineTimer deadline(std::chrono::seconds(10));
        // The loop runs no events, so ended can come only from checkEnded. The close takes a
        // moment to arrive, so the check is repeated for up to ten seconds.
        while (ended.isEmpty() && !deadline.hasExpired()) {
            m_ws->checkEnded();
            QThread::yieldCurrentThread();
        }
        QCOMPARE(ended.count(), 1);
    } else {
        // Unlike abort, this sends the pending bytes before it closes the connection.
        peer->disconnectFromHost();
    }
    TRY_COMPARE(m_ws->state(), TcpState::PeerClosing);
    QCOMPARE(received, QByteArray("last words\r"));
    QVERIFY(!statesAtArrival.contains(TcpState::PeerClosing));
    QVERIFY(!m_ws->send("x"));
    // The close has already been reported, so neither another check nor events still waiting may
    // emit ended again.
    m_ws->checkEnded();
    testsupport::runDueEvents();
    QCOMPARE(m_ws->state(), TcpState::PeerClosing);
    QCOMPARE(ended.count(), 1);
}

void TestTcpControl::closeAndReconnect()
{
    m_ws->connectToRouter();
    QTcpSocket *first = acceptPeer();
    QVERIFY(first);
    TRY_COMPARE(m_ws->state(), TcpState::Connected);
    first->disconnectFromHost();
    TRY_COMPARE(m_ws->state(), TcpState::PeerClosing);

    // After the peer has closed, the client stays in PeerClosing until close brings it back to
    // Closed, from where it can connect again.
    m_ws->close();
    QCOMPARE(m_ws->state(), TcpState::Closed);
    m_ws->connectToRouter();
    TRY_COMPARE(m_ws->state(), TcpState::Connected);
    QTcpSocket *second = acceptPeer();
    QVERIFY(second);
    m_ws->close();
    QCOMPARE(m_ws->state(), TcpState::Closed);
    // The peer's socket shows that the connection was really shut and that more than the client's
    // state changed.
    TRY_COMPARE(second->state(), QAbstractSocket::UnconnectedState);

    // A connection that works after a failed one says no reason: the status's tooltip showed the
    // old failure.
    const testsupport::RefusingPort refusing;
    QVERIFY(refusing.port() != 0);
    m_ws->setRemotePort(refusing.port());
    m_ws->connectToRouter();
    TRY_COMPARE_WITH_TIMEOUT(m_ws->state(), TcpState::Error, 15000);
    QVERIFY(!m_ws->lastError().isEmpty());
    // The new port applies to the next attempt, which starts straight from Error without a close
    // in between.
    m_ws->setRemotePort(m_server->serverPort());
    m_ws->connectToRouter();
    TRY_COMPARE(m_ws->state(), TcpState::Connected);
    QCOMPARE(m_ws->lastError(), QString());
}

void TestTcpControl::closeSendsWhatWasQueued()
{
    // A take clicked just before Close still goes: what is queued gets its chance to leave.
    m_ws->connectToRouter();
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    TRY_COMPARE(m_ws->state(), TcpState::Connected);
    QVERIFY(m_ws->send(".SVAB10,5\r"));
    // No events run between send and close, so the bytes may still be queued at this point.
    // Dropping the connection at once would lose them.
    m_ws->close();
    // The command is 10 bytes long, counting its carriage return.
    TRY_COMPARE(peer->bytesAvailable(), 10);
    QCOMPARE(peer->readAll(), QByteArray(".SVAB10,5\r"));
}

// An application without a GUI is enough, since the sockets and signals need just an event loop
// and no display.
QTEST_GUILESS_MAIN(TestTcpControl)
#include "tst_tcpcontrol.moc"
