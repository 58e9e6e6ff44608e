// What the panel survives: a flood of unasked traffic, hundreds of connections, failed attempts
// followed by good ones, and files that do not fit on the disk.
#include "app/frmrtr.h"
#include "core/listfiles.h"
#include "links/tcpcontrol.h"
#include "namesoracle.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

class TestFaults : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void floodKeepsEveryByte();
    void connectAndCloseRepeatedly();
    void namesFileOnFullDisk();
    void namesFileOnReadOnlyFolder_data();
    void namesFileOnReadOnlyFolder();

private:
    bool connectTo(const QString &host, quint16 port);

    std::unique_ptr<SimulatorProcess> m_sim;
};

void TestFaults::init()
{
    m_sim = std::make_unique<SimulatorProcess>(QStringLiteral(RTRSIM_PROGRAM));
    openWindow();
}

void TestFaults::cleanup()
{
    closeWindow();
    m_sim.reset();
}

bool TestFaults::connectTo(const QString &host, quint16 port)
{
    return connectPanel(*m_window, host, port);
}

void TestFaults::floodKeepsEveryByte()
{
    // 20 MB/s in 4 KiB pieces for a second (bench/ floods for longer): every byte arrives, and
    // the buffer keeps the newest ones, in order, within its bound. Under Wine the panel takes
    // a few MB a second: there the flood is slower and lasts longer, to pass the buffer's bound.
#if defined(Q_OS_WIN)
    const QString rate = QStringLiteral("5000000");
    const QString seconds = QStringLiteral("5");
#else
    const QString rate = QStringLiteral("20000000");
    const QString seconds = QStringLiteral("1");
#endif
    QByteArray pattern;
    for (int i = 0; i < 251; ++i) {
        pattern += static_cast<char>((i * 7) & 0xff);
    }
    constexpr int kChunk = 4096;
    QVERIFY(m_sim->start({QStringLiteral("--quiet"), QStringLiteral("--noise-rate"), rate,
                          QStringLiteral("--noise-chunk"), QString::number(kChunk),
                          QStringLiteral("--noise-seconds"), seconds,
                          QStringLiteral("--noise-data"), QString::fromLatin1(pattern.toHex())}));
    qint64 received = 0;
    QList<qint64> receivedAtTicks;
    connect(m_window->internals().statusTimer, &QTimer::timeout, this,
            [&] { receivedAtTicks.append(received); });
    connect(m_window->internals().tcp, &TcpControl::dataArrived, this,
            [&](qint64 bytes) { received += bytes; });
    QVERIFY(connectTo(QStringLiteral("127.0.0.1"), m_sim->port()));

    static const QRegularExpression kDone(QStringLiteral("noise: done, (\\d+) bytes"));
    QRegularExpressionMatch done;
    QVERIFY(
        QTest::qWaitFor([&] { return (done = kDone.match(m_sim->output())).hasMatch(); }, 20000));
    const qsizetype sent = done.captured(1).toLongLong();
    QVERIFY(sent > ReceiveBuffer::kDefaultLimit + ReceiveBuffer::kDefaultBlock);
    TRY_COMPARE_WITH_TIMEOUT(received, sent, 30000);
    const ReceiveBuffer &held = m_window->panelState().receiveBuffer;
    QVERIFY(held.dropped());
    QVERIFY(held.size() <= ReceiveBuffer::kDefaultLimit);
    QVERIFY(held.size() > ReceiveBuffer::kDefaultLimit - ReceiveBuffer::kDefaultBlock);

    // What is held is the end of what was sent: each chunk is the pattern from its start, so the
    // held bytes begin where the first of them stood in its chunk.
    QByteArray block;
    while (block.size() < kChunk) {
        block += pattern;
    }
    block.truncate(kChunk);
    const QByteArray buffer = heldBytes(m_window->panelState().receiveBuffer);
    qsizetype inBlock = (sent - buffer.size()) % kChunk;
    for (qsizetype at = 0; at < buffer.size();) {
        const qsizetype run = std::min(kChunk - inBlock, buffer.size() - at);
        if (QByteArrayView(buffer).sliced(at, run) != QByteArrayView(block).sliced(inBlock, run)) {
            QFAIL(qPrintable(QStringLiteral("bytes out of order at %1").arg(at)));
        }
        at += run;
        inBlock = 0;
    }
    // The window kept working: the monitor ticked while the flood was still coming in, however
    // long a loaded machine makes it last.
    const auto midFlood = std::count_if(receivedAtTicks.begin(), receivedAtTicks.end(),
                                        [&](qint64 at) { return at > 0 && at < sent; });
    QVERIFY2(midFlood >= 2, qPrintable(QStringLiteral("%1 of %2 ticks came during the flood")
                                           .arg(midFlood)
                                           .arg(receivedAtTicks.size())));
    QCOMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Connected"));
}

void TestFaults::connectAndCloseRepeatedly()
{
    QVERIFY(m_sim->start({QStringLiteral("--quiet")}));
    auto *tcp = m_window->internals().tcp;
    tcp->setRemoteHost(QStringLiteral("127.0.0.1"));
    tcp->setRemotePort(m_sim->port());
    auto cycle = [tcp] {
        tcp->connectToRouter();
        const bool up =
            QTest::qWaitFor([tcp] { return tcp->state() == TcpState::Connected; }, 5000);
        tcp->close();
        return up;
    };
    for (int i = 0; i < 20; ++i) { // let lazily made things settle first
        QVERIFY(cycle());
    }
    const int descriptors = openDescriptorCount();
    [[maybe_unused]] const long long resident = residentKiB();
    for (int i = 0; i < 500; ++i) {
        if (!cycle()) {
            QFAIL(qPrintable(QStringLiteral("connection %1 did not come up").arg(i)));
        }
    }
    QVERIFY2(openDescriptorCount() <= descriptors + 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(descriptors).arg(openDescriptorCount())));
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory aside for a while, so there the memory grows with any
    // churn; its leak check covers what this one does.
    QVERIFY2(residentKiB() - resident < 2048,
             qPrintable(QStringLiteral("%1 -> %2 KiB").arg(resident).arg(residentKiB())));
#endif
}

void TestFaults::namesFileOnFullDisk()
{
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("disk"))));
    TestDisk disk(m_dir->filePath(QStringLiteral("disk")), TestDisk::Kind::Small);
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    const QString folder = disk.path();
    openWindow(folder);
    // Two replies of 40 KB each do not fit in 64 KiB.
    FakeRouter router([](const QByteArray &) { return QByteArray(40000, 'n') + "\r\n"; });
    QVERIFY(connectTo(QStringLiteral("127.0.0.1"), router.port()));
    get<QComboBox>("cmbSrcEnd")->setCurrentIndex(1);
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);

    const QList<QMessageBox *> boxes = openMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    // The box names the file and the system's reason (it used to say "Unknown error").
    QVERIFY2(boxes.first()->text().contains(QStringLiteral("Source.txt")) &&
                 boxes.first()->text().contains(diskFullReason()),
             qPrintable(boxes.first()->text()));
    QVERIFY(
        QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

void TestFaults::namesFileOnReadOnlyFolder_data()
{
    QTest::addColumn<bool>("routerAnswers");
    QTest::addColumn<QString>("says");
    QTest::newRow("names came back") << true << QString();
    // Regression: the box said only "No file was written" with the old file still at the path.
    QTest::newRow("router sends nothing")
        << false
        << QStringLiteral("No file was written: the file at %1 is the one from before "
                          "this download");
}

void TestFaults::namesFileOnReadOnlyFolder()
{
    // The folder turned read-only after the panel started: the start cannot remove the last
    // run's file, and the write fails. The box says the file at that path is the old one.
    QFETCH(bool, routerAnswers);
    QFETCH(QString, says);
    const QString folder = m_dir->filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("Source.txt"));
    QVERIFY(writeFile(path, "Old 1\r\n"));
    TestDisk disk(folder, TestDisk::Kind::ReadOnly);
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    if (disk.path() != folder) {
        QSKIP("no counterpart: the read-only drive here cannot hold a file from before");
    }
    openWindow(folder);
    const auto silent = [](const QByteArray &) { return QByteArray(); };
    FakeRouter router(routerAnswers ? CommandSplitter::Reply(nameReply)
                                    : CommandSplitter::Reply(silent));
    QVERIFY(connectTo(QStringLiteral("127.0.0.1"), router.port()));
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);
    const QList<QMessageBox *> boxes = openMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    const QString text = boxes.first()->text();
    if (routerAnswers) {
        QVERIFY2(text.contains(readOnlyDiskReason()) &&
                     text.contains(QStringLiteral("from before this download")),
                 qPrintable(text));
    } else {
        QVERIFY2(text.contains(says.arg(m_window->panelState().sourceFile)), qPrintable(text));
    }
    QCOMPARE(fileBytes(path), QByteArray("Old 1\r\n"));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
