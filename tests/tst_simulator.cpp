// The simulated router's own protocol and command line, which the end-to-end tests rely on.
#include "simulator/protocol.h"

#include <QProcess>
#include <QTest>

class TestSimulator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsAcrossReads();
    void answers_data();
    void answers();
    void takeRecordsCrosspoints();
    void badOptions_data();
    void badOptions();
};

void TestSimulator::commandsAcrossReads()
{
    CommandReader reader;
    QCOMPARE(reader.feed(".RS1\r.RD"), (QByteArrayList{".RS1\r"}));
    QCOMPARE(reader.feed("2"), QByteArrayList());
    QCOMPARE(reader.feed("\r.SV1,1\r\r"), (QByteArrayList{".RD2\r", ".SV1,1\r", "\r"}));
}

void TestSimulator::answers_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("first source") << QByteArray(".RS1\r") << QByteArray("Camera 1\r\n");
    QTest::newRow("second block") << QByteArray(".RS33\r") << QByteArray("VTR 1\r\n");
    QTest::newRow("second round") << QByteArray(".RS161\r") << QByteArray("Camera 33\r\n");
    QTest::newRow("last destination")
        << QByteArray(".RD1024\r") << QByteArray("Multiviewer 256\r\n");
    QTest::newRow("take") << QByteArray(".SVAB10,5\r") << QByteArray("OK 10,5 VAB\r\n");
    QTest::newRow("take, no level") << QByteArray(".S10,5\r") << QByteArray("OK 10,5 \r\n");
    QTest::newRow("source 0") << QByteArray(".RS0\r") << QByteArray("ERROR no such port 0\r\n");
    QTest::newRow("bad take") << QByteArray(".SV10\r") << QByteArray("ERROR bad take V10\r\n");
    QTest::newRow("unknown") << QByteArray("hello\r") << QByteArray("ERROR unknown command\r\n");
}

void TestSimulator::answers()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    SimRouter router;
    QCOMPARE(router.answer(command, {}), reply);
}

void TestSimulator::takeRecordsCrosspoints()
{
    SimRouter router;
    QList<QByteArray> changes;
    auto report = [&](char level, int destination, int source) {
        changes.append(level + QByteArray::number(destination) + '<' + QByteArray::number(source));
    };
    router.answer(".SVG10,5\r", report);
    QCOMPARE(changes, (QList<QByteArray>{"V10<5", "G10<5"}));
    QCOMPARE(router.routedSource(0, 10), 5);
    QCOMPARE(router.routedSource(7, 10), 5);
    QCOMPARE(router.routedSource(1, 10), 0);
    // The same crosspoint again is no change.
    changes.clear();
    router.answer(".SV10,5\r", report);
    QVERIFY(changes.isEmpty());
}

void TestSimulator::badOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << QStringLiteral("Unknown option");
    QTest::newRow("chunk not a number")
        << QStringList{QStringLiteral("--chunk"), QStringLiteral("x")} << QStringLiteral("--chunk");
    QTest::newRow("bad address") << QStringList{QStringLiteral("--address"),
                                                QStringLiteral("nowhere")}
                                 << QStringLiteral("--address");
    QTest::newRow("pty and serial")
        << QStringList{QStringLiteral("--pty"), QStringLiteral("--serial"),
                       QStringLiteral("/dev/x")}
        << QStringLiteral("together");
    QTest::newRow("bad noise data")
        << QStringList{QStringLiteral("--noise-rate"), QStringLiteral("10"),
                       QStringLiteral("--noise-data"), QStringLiteral("zz")}
        << QStringLiteral("--noise-data");
}

void TestSimulator::badOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    QProcess simulator;
    simulator.start(QStringLiteral(RTRSIM_PROGRAM),
                    QStringList{QStringLiteral("--no-tcp")} + arguments);
    QVERIFY(simulator.waitForFinished(5000));
    QCOMPARE(simulator.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(simulator.readAllStandardError());
    QVERIFY2(error.contains(complaint), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
