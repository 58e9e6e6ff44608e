// The simulated router's own protocol and command line, which the end-to-end tests rely on.
#include "linksupport.h"
#include "simulator/protocol.h"
#include "trywait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <vector>

using testsupport::SimulatorProcess;

// Checks the simulator at two levels. Some tests call its parts in this process (CommandReader,
// SimRouter, ReplayScript, describeBytes), while others start the built program and judge it by
// its TCP replies, printed lines and exit code. A slot ending in _data fills a table whose rows
// the slot of the same base name fetches, one run per row. Each test makes its own reader, router
// or process, so none depends on what an earlier one left behind. Checks on a running simulator
// poll with a time limit, because its replies and its output reach the test separately.
class TestSimulator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsAcrossReads_data();
    void commandsAcrossReads();
    void printedCommandsAreBounded();
    void printedCommandsAreEscaped_data();
    void printedCommandsAreEscaped();
    void answers_data();
    void answers();
    void takeRecordsCrosspoints();
    void badOptions_data();
    void badOptions();
    void rangesReachTheirEnds();
    void helpAndVersion();
    void listensOn23OrAFreePort();
    void aPortInUseIsTold();
    void filesTheCommandLineNames();
    void faultsTakeTheirTime_data();
    void faultsTakeTheirTime();
    void closesAfterItsCommands();
    void noiseInItsDefaultPieces();
    void namesFileOfTheBoundIsRead();
    void namesFileRefused_data();
    void namesFileRefused();
    void replayAnswersInTurn();
    void windowsManifests();
    void unreadableReplayRefused();
    void printsWhatItReceives();
    void abusiveClientsDoNotStallOthers();
    void noiseSaysWhatEachLinkGot();
    void outOfDescriptorsWaits();
};

void TestSimulator::commandsAcrossReads_data()
{
    // Reads as they arrive, and the commands each gives.
    QTest::addColumn<QByteArrayList>("reads");
    // One inner list for each read. An empty one means that the read completed no command and its
    // bytes are held for the next.
    QTest::addColumn<QList<QByteArrayList>>("commands");
    using L = QList<QByteArrayList>;
    // The "2" alone completes nothing; the CR that opens the third read turns the held ".RD" and
    // "2" into ".RD2\r". The last CR has nothing before it and still counts as a command.
    QTest::newRow("pieces and several at once") << QByteArrayList{".RS1\r.RD", "2", "\r.SV1,1\r\r"}
                                                << L{{".RS1\r"}, {}, {".RD2\r", ".SV1,1\r", "\r"}};
    // A terminal ends lines with CR LF; the LF used to start the next command.
    QTest::newRow("CR LF and NULs between commands")
        << QByteArrayList{".RS1\r\n.RS2\r\n", QByteArray("\0\n.RD3\r", 7)}
        << L{{".RS1\r", ".RS2\r"}, {".RD3\r"}};
    QTest::newRow("the CR in a read of its own")
        << QByteArrayList{".RS1", "\r"} << L{{}, {".RS1\r"}};
    // The bound counts the bytes before the CR, so a command of kMaxCommand bytes plus its CR
    // still comes out whole.
    const QByteArray longest = QByteArray(CommandReader::kMaxCommand, 'y') + '\r';
    QTest::newRow("a command of the longest length is whole")
        << QByteArrayList{longest} << L{{longest}};
    // A cut command has no CR at its end, which is how later code can tell it from a whole one.
    const QByteArray cut(CommandReader::kMaxCommand, 'x');
    QTest::newRow("an overlong command is cut once, its rest dropped")
        << QByteArrayList{QByteArray(3000, 'x') + "\r.RS1\r"} << L{{cut, ".RS1\r"}};
    // The cut command is handed out in the first read, before its CR has come. The CR then ends
    // the dropped rest and must not come out as an empty command, as a bare CR otherwise would.
    QTest::newRow("an overlong command whose CR starts the next read")
        << QByteArrayList{QByteArray(1500, 'x'), "\r.RS1\r"} << L{{cut}, {".RS1\r"}};
    // The first 1000 bytes are within the bound, so nothing comes out; the next 1000 pass it and
    // give the cut command at once. "yyy" still belongs to the same overlong command and is
    // dropped up to its CR.
    QTest::newRow("an overlong command across reads")
        << QByteArrayList{QByteArray(1000, 'x'), QByteArray(1000, 'x'), "yyy\r.RD1\r"}
        << L{{}, {cut}, {".RD1\r"}};
}

void TestSimulator::commandsAcrossReads()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QList<QByteArrayList>, commands);
    // One reader serves all reads of a row, since the unfinished command lives in it between
    // calls.
    CommandReader reader;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        // Every row needs as many command lists as reads, or this index runs past the end.
        QCOMPARE(reader.feed(reads[i]), commands[i]);
    }
}

void TestSimulator::printedCommandsAreBounded()
{
    // Shown whole, n plain bytes take n characters of text, 3n - 1 of hex and four of quotes and
    // spacing: about 200,000 here, against the 400 allowed.
    const QString shown = describeBytes(QByteArray(50'000, 'a'));
    QVERIFY2(shown.size() < 400, qPrintable(shown));
    // The count is that of the whole command, not of the part shown.
    QVERIFY(shown.endsWith(QStringLiteral("(50000 bytes in all)")));
    // Up to the bound a command is shown whole.
    QVERIFY(!describeBytes(QByteArray(kShownBytes, 'a')).contains(QStringLiteral("in all")));
}

void TestSimulator::printedCommandsAreEscaped_data()
{
    // What a terminal shows of a command is its text: a byte that is no printable ASCII, and the
    // backslash that escapes start with, is shown as an escape.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("shown");
    // In these literals "\\r" is a backslash and an r, as the reader sees them. The hex column
    // gives the raw byte, 0D, whatever the text column shows.
    QTest::newRow("take") << QByteArray(".RS1\r") << QStringLiteral("\".RS1\\r\"  2E 52 53 31 0D");
    // The literal is split because a \x escape takes every hex digit that follows: "\x7Fb" would
    // be read as one value too large for a char.
    QTest::newRow("delete") << QByteArray("a\x7F"
                                          "b")
                            << QStringLiteral("\"a\\x7fb\"  61 7F 62");
    QTest::newRow("high bytes") << QByteArray("\x80\xFF")
                                << QStringLiteral("\"\\x80\\xff\"  80 FF");
    // Shown as \x5c, a backslash in the command cannot be confused with the start of an escape
    // that describeBytes wrote itself.
    QTest::newRow("backslash") << QByteArray("a\\b") << QStringLiteral("\"a\\x5cb\"  61 5C 62");
    QTest::newRow("spaces") << QByteArray("a b") << QStringLiteral("\"a b\"  61 20 62");
    // The length is given because the NUL in the middle would otherwise end the array after the
    // tab. CR and LF have short escapes; a tab does not and shows as \x09.
    QTest::newRow("controls") << QByteArray("\t\0\n", 3)
                              << QStringLiteral("\"\\x09\\x00\\n\"  09 00 0A");
}

void TestSimulator::printedCommandsAreEscaped()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, shown);
    QCOMPARE(describeBytes(command), shown);
}

void TestSimulator::answers_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("first source") << QByteArray(".RS1\r") << QByteArray("Camera 1\r\n");
    // Default source names come in blocks: Camera 1 to 32 fill the first, and source 33 starts the
    // next kind at 1.
    QTest::newRow("second block") << QByteArray(".RS33\r") << QByteArray("VTR 1\r\n");
    // Source 161 starts the kinds over, and the numbers go on from the first round: Camera 1 to 32
    // are used, so this is Camera 33.
    QTest::newRow("second round") << QByteArray(".RS161\r") << QByteArray("Camera 33\r\n");
    QTest::newRow("last destination")
        << QByteArray(".RD1024\r") << QByteArray("Multiviewer 256\r\n");
    // A take gives the destination first, then the source. The reply puts the levels after them:
    // VAB10,5 becomes "10,5 VAB".
    QTest::newRow("take") << QByteArray(".SVAB10,5\r") << QByteArray("OK 10,5 VAB\r\n");
    // With no level named, the space before the line end stays in the reply.
    QTest::newRow("take, no level") << QByteArray(".S10,5\r") << QByteArray("OK 10,5 \r\n");
    QTest::newRow("source 0") << QByteArray(".RS0\r") << QByteArray("ERROR no such port 0\r\n");
    // The error repeats what followed ".S", level letters included and without the CR.
    QTest::newRow("bad take") << QByteArray(".SV10\r") << QByteArray("ERROR bad take V10\r\n");
    QTest::newRow("unknown") << QByteArray("hello\r") << QByteArray("ERROR unknown command\r\n");
    // The ends of a take's ranges, and numbers with a sign, which no router number has.
    QTest::newRow("take at the first ports")
        << QByteArray(".SV1,1\r") << QByteArray("OK 1,1 V\r\n");
    QTest::newRow("take at the last ports")
        << QByteArray(".SV1024,1024\r") << QByteArray("OK 1024,1024 V\r\n");
    QTest::newRow("destination 0")
        << QByteArray(".SV0,5\r") << QByteArray("ERROR bad take V0,5\r\n");
    QTest::newRow("destination 1025")
        << QByteArray(".SV1025,5\r") << QByteArray("ERROR bad take V1025,5\r\n");
    QTest::newRow("source 0 in a take")
        << QByteArray(".SV10,0\r") << QByteArray("ERROR bad take V10,0\r\n");
    QTest::newRow("source 1025") << QByteArray(".SV10,1025\r")
                                 << QByteArray("ERROR bad take V10,1025\r\n");
    // Qt's own number parsing reads "+10" as 10, which is in range, so a range check alone would
    // accept this row.
    QTest::newRow("a plus sign") << QByteArray(".SV+10,5\r")
                                 << QByteArray("ERROR bad take V+10,5\r\n");
    QTest::newRow("a minus sign") << QByteArray(".SV10,-5\r")
                                  << QByteArray("ERROR bad take V10,-5\r\n");
    // No CR at the end: this is the form in which CommandReader hands on a cut command. It has to
    // get this reply and not "unknown command".
    QTest::newRow("cut for its length")
        << QByteArray(CommandReader::kMaxCommand, 'x') << QByteArray("ERROR command too long\r\n");
}

void TestSimulator::answers()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    SimRouter router;
    // The empty second argument stands where takeRecordsCrosspoints passes its report function, so
    // a take must also work with nobody listening. Each row has a new router and sees no earlier
    // take.
    QCOMPARE(router.answer(command, {}), reply);
}

void TestSimulator::takeRecordsCrosspoints()
{
    SimRouter router;
    QList<QByteArray> changes;
    // Writes each change as level, destination, '<' and source, such as "V10<5", so that one
    // comparison covers both content and order.
    auto report = [&](char level, int destination, int source) {
        changes.append(level + QByteArray::number(destination) + '<' + QByteArray::number(source));
    };
    // One take on two levels is two crosspoints, reported one by one in the order the command
    // names the levels.
    router.answer(".SVG10,5\r", report);
    QCOMPARE(changes, (QList<QByteArray>{"V10<5", "G10<5"}));
    // routedSource takes the level as an index: V is 0 and G is 7.
    QCOMPARE(router.routedSource(0, 10), 5);
    QCOMPARE(router.routedSource(7, 10), 5);
    // Index 1 was not in the take. 0 means that no source is routed, which is unambiguous because
    // ports start at 1.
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
    // The expected complaint is about the pair of options, so the device named here need not
    // exist.
    QTest::newRow("pty and serial")
        << QStringList{QStringLiteral("--pty"), QStringLiteral("--serial"),
                       QStringLiteral("/dev/x")}
        << QStringLiteral("together");
    // 65536 is one past the last port. The whole sentence is compared, so the option, both ends of
    // the range and the refused value must all be in it.
    QTest::newRow("port past its range")
        << QStringList{QStringLiteral("--port"), QStringLiteral("65536")}
        << QStringLiteral("--port takes a whole number from 0 to 65535, not \"65536\".");
    QTest::newRow("chunk below its range")
        << QStringList{QStringLiteral("--chunk"), QStringLiteral("0")}
        << QStringLiteral("--chunk takes a whole number from 1 to 1048576, not \"0\".");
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
    // With --no-tcp in front no port is needed, so a port already in use cannot be what ends the
    // program.
    simulator.start(QStringLiteral(RTRSIM_PROGRAM),
                    QStringList{QStringLiteral("--no-tcp")} + arguments);
    // A simulator that accepted the option would run on, and the wait would fail here after five
    // seconds.
    QVERIFY(simulator.waitForFinished(5000));
    // 2 is the exit code for a command line it refuses; a port it cannot bind gives 1, as
    // aPortInUseIsTold checks.
    QCOMPARE(simulator.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(simulator.readAllStandardError());
    QVERIFY2(error.contains(complaint), qPrintable(error));
}

namespace {

// One command to the simulator over TCP and its whole reply, up to CR LF.
QByteArray ask(quint16 port, const QByteArray &command)
{
    // Every call makes a connection of its own, closed when the socket goes out of scope, so the
    // simulator sees a new link for each question.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The empty result makes the caller's comparison fail, so a simulator that cannot be reached
    // shows up as a wrong reply.
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write(command);
    QByteArray reply;
    // A reply may come in several pieces, as with --chunk, so reading goes on until its CR LF. The
    // five seconds apply to each wait; after a timeout or a close, whatever has come so far is
    // returned.
    while (!reply.endsWith("\r\n") && socket.waitForReadyRead(5000)) {
        reply += socket.readAll();
    }
    return reply;
}

} // namespace

void TestSimulator::rangesReachTheirEnds()
{
    // Each range's last value is taken.
    SimulatorProcess simulator(QStringLiteral(RTRSIM_PROGRAM));
    // 1048576 is the upper end that the --chunk complaint in badOptions_data names. One command is
    // far below the close-after count, so the link stays open for the reply.
    QVERIFY(simulator.start({QStringLiteral("--chunk"), QStringLiteral("1048576"),
                             QStringLiteral("--close-after"), QStringLiteral("1073741824"),
                             QStringLiteral("--unread-timeout"), QStringLiteral("3600000")}));
    QCOMPARE(ask(simulator.port(), ".RS1\r"), QByteArray("Camera 1\r\n"));
}

void TestSimulator::helpAndVersion()
{
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        QProcess simulator;
        simulator.start(QStringLiteral(RTRSIM_PROGRAM), {option});
        // Either option must end the program by itself; one that went on to serve would fail this
        // wait.
        QVERIFY2(simulator.waitForFinished(5000), qPrintable(option));
        QCOMPARE(simulator.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(simulator.readAllStandardOutput());
        QVERIFY2(said.contains(option == QLatin1String("--help")
                                   ? QStringLiteral("A simulated router for the control panel.")
                                   : QStringLiteral("rtrsim %1").arg(QLatin1String(RTR_VERSION))),
                 qPrintable(said));
    }
}

void TestSimulator::listensOn23OrAFreePort()
{
    // Without --port: 23 when it may bind it, else a free port, and it says which.
    QProcess simulator;
    // Merged, so that a single read finds the listening line whichever stream it is printed on.
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(QStringLiteral(RTRSIM_PROGRAM), {QStringLiteral("--quiet")});
    static const QRegularExpression kListening(
        QStringLiteral("tcp: listening on 127.0.0.1:(\\d+)"));
    QString said;
    QRegularExpressionMatch listening;
    // The whole comma expression runs again on each try: add the new output, match, then test. The
    // text is collected because a line may be split between two reads.
    TRY_VERIFY((said += QString::fromLocal8Bit(simulator.readAll()),
                listening = kListening.match(said), listening.hasMatch()));
    const auto port = quint16(listening.captured(1).toUInt());
    QCOMPARE(ask(port, ".RS1\r"), QByteArray("Camera 1\r\n"));
    // The simulator runs until it is stopped. Waiting afterwards lets the QProcess be destroyed
    // without a running child.
    simulator.kill();
    simulator.waitForFinished();
}

void TestSimulator::aPortInUseIsTold()
{
    QTcpServer holder;
    // Without a port given, the system picks a free one. The holder stays in scope to the end of
    // the test, so the port is still taken when the simulator tries it.
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    QProcess simulator;
    simulator.start(QStringLiteral(RTRSIM_PROGRAM),
                    {QStringLiteral("--port"), QString::number(holder.serverPort())});
    QVERIFY(simulator.waitForFinished(5000));
    QCOMPARE(simulator.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(simulator.readAllStandardError());
    // Only the start is compared, since the text after the colon may differ between systems.
    QVERIFY2(error.startsWith(
                 QStringLiteral("Cannot listen on 127.0.0.1:%1: ").arg(holder.serverPort())),
             qPrintable(error));
}

void TestSimulator::filesTheCommandLineNames()
{
    // Names files end their last line or not; a replay answers what its log recorded.
    QTemporaryDir dir;
    // Gives the file's path, or an empty string when opening or writing failed, which the check
    // below catches for all three files at once. The QFile closes when the lambda returns, so the
    // bytes are on disk before the simulator starts.
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                   ? file.fileName()
                   : QString();
    };
    // CR LF ends here, plain LF in the destinations with none after the last name: both forms must
    // give the same clean names.
    const QString sources = write("sources.txt", "Studio A\r\nStudio B\r\n");
    const QString destinations = write("destinations.txt", "Air\nPreview");
    // Fields are separated by tabs. "\\r" puts a backslash and an r into the log, which the replay
    // has to turn back into a CR before it can match the command.
    const QString replay = write(
        "replay.log", "2026-12-25 10:00:00.100\ttcp 127.0.0.1:23\tsent\t.RD9\\r\t\n"
                      "2026-12-25 10:00:00.105\ttcp 127.0.0.1:23\treceived\tLogged\\r\\n\t\n");
    QVERIFY(!sources.isEmpty() && !destinations.isEmpty() && !replay.isEmpty());
    SimulatorProcess simulator(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(simulator.start({QStringLiteral("--sources"), sources, QStringLiteral("--destinations"),
                             destinations, QStringLiteral("--replay"), replay}));
    QCOMPARE(ask(simulator.port(), ".RS2\r"), QByteArray("Studio B\r\n"));
    // Past the file's names: the usual ones, not an empty name from its last line end.
    QCOMPARE(ask(simulator.port(), ".RS3\r"), QByteArray("Camera 3\r\n"));
    QCOMPARE(ask(simulator.port(), ".RD2\r"), QByteArray("Preview\r\n"));
    // The destinations file has no ninth name, so only the replay can give "Logged".
    QCOMPARE(ask(simulator.port(), ".RD9\r"), QByteArray("Logged\r\n"));
}

void TestSimulator::faultsTakeTheirTime_data()
{
    // A fault's least time from the request to the whole reply ("Camera 1\r\n", 10 bytes).
    QTest::addColumn<QStringList>("faults");
    // Only a lower limit is checked, because a busy machine can make any reply late.
    QTest::addColumn<int>("leastMs");
    // 10 bytes in pieces of 4 go out as 4, 4 and 2. Three pieces have two pauses between them: 2 x
    // 50 = 100 ms.
    QTest::newRow("pieces of 4 with their pause: two pauses")
        << QStringList{QStringLiteral("--chunk"), QStringLiteral("4"),
                       QStringLiteral("--chunk-pause"), QStringLiteral("50")}
        << 100;
    // The same two pauses at 20 ms each: 40 ms.
    QTest::newRow("pieces of 4 with the default pause of 20 ms")
        << QStringList{QStringLiteral("--chunk"), QStringLiteral("4")} << 40;
    QTest::newRow("an answer 150 ms late")
        << QStringList{QStringLiteral("--delay"), QStringLiteral("150")} << 150;
}

void TestSimulator::faultsTakeTheirTime()
{
    QFETCH(QStringList, faults);
    QFETCH(int, leastMs);
    SimulatorProcess simulator(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(simulator.start(faults));
    QElapsedTimer clock;
    // Started once the simulator is up, so the time it takes to start is not counted as the
    // fault's.
    clock.start();
    QCOMPARE(ask(simulator.port(), ".RS1\r"), QByteArray("Camera 1\r\n"));
    QVERIFY2(clock.elapsed() >= leastMs, qPrintable(QString::number(clock.elapsed())));
}

void TestSimulator::closesAfterItsCommands()
{
    // Told to close after one command, it answers the first of two sent at once, and closes.
    SimulatorProcess simulator(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(simulator.start({QStringLiteral("--close-after"), QStringLiteral("1")}));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, simulator.port());
    QVERIFY(socket.waitForConnected(5000));
    // Both commands go in one write, so the limit has to hold between commands and not merely
    // between reads.
    socket.write(".RS1\r.RS2\r");
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
        reply += socket.readAll();
    }
    // Takes the bytes that arrived together with the close, for which the loop's wait may already
    // have reported failure.
    reply += socket.readAll();
    QCOMPARE(reply, QByteArray("Camera 1\r\n"));
    // The reply alone would also fit a simulator that ignored the second command and kept the link
    // open; the state shows that it closed.
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
}

void TestSimulator::noiseInItsDefaultPieces()
{
    // Without --noise-chunk the noise comes in pieces of 4096 bytes: two a second here.
    SimulatorProcess simulator(QStringLiteral(RTRSIM_PROGRAM));
    // 8192 bytes a second in pieces of 4096 is one piece every 500 ms, for one second.
    QVERIFY(simulator.start({QStringLiteral("--quiet"), QStringLiteral("--noise-rate"),
                             QStringLiteral("8192"), QStringLiteral("--noise-seconds"),
                             QStringLiteral("1")}));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, simulator.port());
    QVERIFY(socket.waitForConnected(5000));
    static const QRegularExpression kDone(QStringLiteral("noise: done, (\\d+) bytes to"));
    QRegularExpressionMatch done;
    TRY_VERIFY_WITH_TIMEOUT((done = kDone.match(simulator.output())).hasMatch(), 10000);
    const qint64 given = done.captured(1).toLongLong();
    QVERIFY(given >= 4096);
    // How many pieces fit into the second depends on timing, so the test asks for whole pieces and
    // at least one, not for an exact total.
    QCOMPARE(given % 4096, 0);
    QByteArray got;
    TRY_VERIFY((got += socket.readAll(), got.size() >= given));
    // The default noise is this line over and over, and a link's first piece starts at the
    // beginning of a line.
    QVERIFY(got.startsWith("NOISE\r\nNOISE\r\n"));
}

void TestSimulator::namesFileOfTheBoundIsRead()
{
    QTemporaryDir dir;
    QFile names(dir.filePath(QStringLiteral("names.txt")));
    QVERIFY(names.open(QIODevice::WriteOnly));
    const QByteArray line = "Studio\n";
    // A line is 7 bytes, so 1048576 / 7 gives 149796 whole lines, or 1048572 bytes. The next
    // statement adds the 4 bytes still needed, and the file is exactly 1 MiB.
    QByteArray bytes = line.repeated(1024 * 1024 / line.size());
    bytes += QByteArray(1024 * 1024 - bytes.size(), 'x');
    QCOMPARE(names.write(bytes), qint64(1024 * 1024));
    // QFile buffers what it writes, so the file must be closed before the simulator reads it.
    names.close();
    SimulatorProcess simulator(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(simulator.start({QStringLiteral("--sources"), names.fileName()}));
    QCOMPARE(ask(simulator.port(), ".RS1\r"), QByteArray("Studio\r\n"));
}

void TestSimulator::namesFileRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("complaint");
    // This device never comes to an end, so it has to be refused for its kind; reading it to find
    // its size would not finish.
    QTest::newRow("a device") << QStringLiteral("/dev/zero")
                              << QStringLiteral("not a regular file");
    // "big" is only a mark: the test swaps it for a file in its own temporary directory, which
    // does not exist yet when the rows are made.
    QTest::newRow("too large") << QStringLiteral("big") << QStringLiteral("larger than");
}

void TestSimulator::namesFileRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, complaint);
    QTemporaryDir dir;
    if (file == QStringLiteral("big")) {
        file = dir.filePath(file);
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing 8 MiB of data, well over the 1 MiB
        // that namesFileOfTheBoundIsRead shows to be accepted.
        QVERIFY(big.resize(qint64(8) * 1024 * 1024));
    }
    QProcess simulator;
    simulator.start(QStringLiteral(RTRSIM_PROGRAM),
                    {QStringLiteral("--no-tcp"), QStringLiteral("--sources"), file});
    QVERIFY(simulator.waitForFinished(5000));
    QCOMPARE(simulator.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(simulator.readAllStandardError());
    QVERIFY2(error.contains(complaint), qPrintable(error));
}

void TestSimulator::replayAnswersInTurn()
{
    // "unasked" comes before any command and answers none. The first .RS1 is answered in two
    // parts, "Cam" and " A\r\n", which must be joined. The message line is neither command nor
    // answer, and the second .RS1 has an answer of its own.
    const QByteArray log = "2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\tunasked\t\n"
                           "2026-12-25 10:00:00.100\ttcp 127.0.0.1:23\tsent\t.RS1\\r\t\n"
                           "2026-12-25 10:00:00.105\ttcp 127.0.0.1:23\treceived\tCam\t\n"
                           "2026-12-25 10:00:00.106\ttcp 127.0.0.1:23\treceived\t A\\r\\n\t\n"
                           "2026-12-25 10:00:00.200\ttcp 127.0.0.1:23\tmessage\tA box\n"
                           "2026-12-25 10:00:00.300\ttcp 127.0.0.1:23\tsent\t.RS1\\r\t\n"
                           "2026-12-25 10:00:00.305\ttcp 127.0.0.1:23\treceived\tCam B\\r\\n\t\n"
                           // Regression: a last line the disk cut off refused the whole log.
                           "2026-12-25 10:00:00.400\ttcp 127.0.0.1:23\tsent\t.RS";
    QBuffer buffer;
    buffer.setData(log);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QString why;
    std::optional<ReplayScript> script = ReplayScript::read(buffer, &why);
    QVERIFY2(script, qPrintable(why));
    // Only the cut line is lost, and the script says so; the lines before it still answer.
    QVERIFY(script->cutLastLine());
    // The same command gets its recorded answers in the order of the log, each used once.
    QCOMPARE(script->answer(".RS1\r"), std::optional<QByteArray>("Cam A\r\n"));
    QCOMPARE(script->answer(".RS1\r"), std::optional<QByteArray>("Cam B\r\n"));
    QCOMPARE(script->answer(".RS1\r"), std::nullopt); // no more: the usual answer
    QCOMPARE(script->answer(".RS2\r"), std::nullopt);
    // Counted as sent, the distinct ones apart: 177 takes of one route read "1 commands".
    QCOMPARE(script->commandCount(), 2);
    QCOMPARE(script->distinctCommandCount(), 1);

#if !defined(Q_OS_WIN)
    // From a pipe, which is at its end until its first bytes come: it read nothing.
    QProcess fromPipe;
    // Port 0 lets the system choose a free port, so this run cannot clash with another program.
    fromPipe.start(QStringLiteral(RTRSIM_PROGRAM),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--replay"),
                    QStringLiteral("/dev/stdin")});
    QVERIFY(fromPipe.waitForStarted());
    // The added line end completes the last line but not its fields, and the count below stays at
    // 2.
    fromPipe.write(log + '\n');
    // Closing the channel is what gives the simulator the end of its input; without it, reading to
    // the end would wait forever.
    fromPipe.closeWriteChannel();
    QByteArray said;
    TRY_VERIFY((said += fromPipe.readAllStandardOutput() + fromPipe.readAllStandardError())
                   .contains("replay: 2 commands (1 distinct) from /dev/stdin"));
    fromPipe.kill();
    fromPipe.waitForFinished();
#endif

    // A log larger than any the panel writes is refused before it is read.
    QTemporaryFile huge;
    QVERIFY(huge.open());
    // One byte over the bound. The file holds no log lines at all, so the message below shows that
    // its size was judged before its content.
    QVERIFY(huge.resize(ReplayScript::kLargestLog + 1));
    QVERIFY(!ReplayScript::read(huge, &why));
    QCOMPARE(why, QStringLiteral("the log is larger than 64 MiB, more than a replay takes: replay "
                                 "one of its files"));
}

void TestSimulator::windowsManifests()
{
#if defined(Q_OS_WIN)
    for (const QString &program : {QStringLiteral(RTRSIM_PROGRAM), QStringLiteral(RTRPANEL_PROGRAM),
                                   QStringLiteral(RTRCTL_PROGRAM)}) {
        const std::optional<QByteArray> manifest = testsupport::applicationManifest(program);
        QVERIFY2(manifest, qPrintable(program));
        // Plain text searches, so the manifest must spell these exactly so. asInvoker runs the
        // program with the rights of whoever starts it, longPathAware lifts the old path length
        // limit, and PerMonitorV2 has it follow the scaling of each screen.
        for (const char *says : {"level=\"asInvoker\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                                 ">true</longPathAware>", ">PerMonitorV2</dpiAwareness>"}) {
            QVERIFY2(manifest->contains(says), says);
        }
    }
#else
    QSKIP("an application manifest is a Windows program's");
#endif
}

void TestSimulator::unreadableReplayRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second line ends its text in a lone backslash, an escape with nothing after it. Unlike
    // the cut last line in replayAnswersInTurn, it has its line end, so it counts as damage and
    // the whole log is refused.
    file.write("2026-12-25 10:00:00.100\ttcp 127.0.0.1:23\tsent\t.RS1\\r\t\n"
               "2026-12-25 10:00:00.105\ttcp 127.0.0.1:23\treceived\tbroken\\\t\n");
    file.close();
    QProcess simulator;
    simulator.start(QStringLiteral(RTRSIM_PROGRAM),
                    {QStringLiteral("--no-tcp"), QStringLiteral("--replay"), path});
    QVERIFY(simulator.waitForFinished(5000));
    QCOMPARE(simulator.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(simulator.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("line 2 of the log")), qPrintable(error));
}

namespace {

// Returns before the connection is made. It completes while a wait or the event loop runs, and Qt
// holds back bytes written before that. The parent owns the socket.
QTcpSocket *client(quint16 port, QObject *parent)
{
    auto *socket = new QTcpSocket(parent);
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

} // namespace

void TestSimulator::printsWhatItReceives()
{
    // What a developer watches the simulator for: each link's coming and going, each command,
    // as text and hex, and each crosspoint it changes.
    SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(sim.start({}));
    // Declared after the simulator and so destroyed before it: the sockets go first.
    QObject owner;
    QTcpSocket *panel = client(sim.port(), &owner);
    panel->write(".SVA10,5\r");
    TRY_VERIFY(panel->bytesAvailable() > 0);
    // Its lines come through a pipe of their own, which may reach the test after the reply.
    TRY_VERIFY(sim.output().contains(QStringLiteral("tcp#1: connected")));
    TRY_VERIFY(
        sim.output().contains(QStringLiteral(" <- \".SVA10,5\\r\"  2E 53 56 41 31 30 2C 35 0D")));
    TRY_VERIFY(sim.output().contains(QStringLiteral("crosspoint V: destination 10 <- source 5")));
    panel->disconnectFromHost();
    TRY_VERIFY(sim.output().contains(QStringLiteral("tcp#1: closed")));
    // The notice that outOfDescriptorsWaits looks for must not appear in an ordinary session.
    QVERIFY(!sim.output().contains(QStringLiteral("cannot accept")));
}

void TestSimulator::abusiveClientsDoNotStallOthers()
{
    // Names of 1000 bytes make replies large, so a client that never reads fills its queue soon.
    QTemporaryDir dir;
    const QString names = dir.filePath(QStringLiteral("names.txt"));
    // Each ".RS1\r" of 5 bytes now gets a reply of 1002 bytes. The 60,000 questions below are 300
    // kB to send and about 60 MB to answer, far more than socket buffers usually hold.
    QVERIFY(testsupport::writeFile(names, QByteArray(1000, 'N') + "\n"));
    SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(sim.start({QStringLiteral("--sources"), names, QStringLiteral("--unread-timeout"),
                       QStringLiteral("500")}));

    QObject owner;
    // One sends 50 MB without a carriage return; one asks and never reads the answers.
    QTcpSocket *endless = client(sim.port(), &owner);
    // The order matters: links are numbered as they come in, and the test later expects this one,
    // the second, under "tcp#2".
    QTcpSocket *deaf = client(sim.port(), &owner);
    QTcpSocket *good = client(sim.port(), &owner);
    for (QTcpSocket *socket : {endless, deaf, good}) {
        QVERIFY(socket->waitForConnected(5000));
    }
    // With its buffer full, Qt stops taking bytes from the system, so the unread replies back up
    // to the simulator.
    deaf->setReadBufferSize(1); // reads (almost) nothing
    // This only queues the bytes; they go out while the checks below run the event loop.
    endless->write(QByteArray(50'000'000, 'x'));
    QByteArray asks;
    for (int n = 0; n < 60'000; ++n) {
        asks += ".RS1\r";
    }
    deaf->write(asks);

    // The well-behaved client is answered all the while.
    for (int round = 0; round < 5; ++round) {
        good->write(".RD1\r");
        TRY_VERIFY_WITH_TIMEOUT(good->canReadLine(), 5000);
        // Only the sources were given names, so destinations keep their usual ones.
        QCOMPARE(good->readLine(), QByteArray("Monitor 1\r\n"));
    }
    // The flood is printed in part and counted; the deaf client, no longer read once its replies
    // pile up, is dropped when it takes none of them. It sees the end once it reads.
    TRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("reads nothing")), 20000);
    TRY_VERIFY(
        sim.output().contains(QStringLiteral("more commands in the last second, not shown")));
    TRY_VERIFY(sim.output().contains(QStringLiteral("tcp#2: closed")));
    // 0 means no limit. With the buffer still full, the socket would take nothing more and would
    // not get as far as the close.
    deaf->setReadBufferSize(0);
    // Windows signals arriving bytes again only after a read, so it reads until the end.
    auto sawEnd = [deaf] {
        deaf->waitForReadyRead(50);
        deaf->readAll();
        return deaf->state() == QAbstractSocket::UnconnectedState;
    };
    TRY_VERIFY_WITH_TIMEOUT(sawEnd(), 5000);
    endless->write("\r");
    TRY_VERIFY_WITH_TIMEOUT(endless->canReadLine(), 20000);
    // The 50 MB were one command without an end, so a single error line answers them all.
    QCOMPARE(endless->readLine(), QByteArray("ERROR command too long\r\n"));
    // The other client must still be served after the deaf one was dropped and the flood has
    // ended.
    good->write(".RD2\r");
    TRY_VERIFY_WITH_TIMEOUT(good->canReadLine(), 5000);
    QCOMPARE(good->readLine(), QByteArray("Monitor 2\r\n"));
}

void TestSimulator::noiseSaysWhatEachLinkGot()
{
    // Noise skips a client that has fallen behind. It used to say every link had been given all
    // of it, so a test waiting for every byte on a slow link waited for bytes never sent.
    SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    // About 40 MB within one second, to a client that takes next to nothing: enough to make it
    // fall behind.
    QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--noise-rate"),
                       QStringLiteral("40000000"), QStringLiteral("--noise-chunk"),
                       QStringLiteral("4096"), QStringLiteral("--noise-seconds"),
                       QStringLiteral("1")}));
    QObject owner;
    QTcpSocket *slow = client(sim.port(), &owner);
    QVERIFY(slow->waitForConnected(5000));
    slow->setReadBufferSize(1); // reads (almost) nothing while the noise runs
    static const QRegularExpression kDone(
        QStringLiteral("noise: done, (\\d+) bytes to tcp#\\d+ \\((\\d+) skipped"));
    QRegularExpressionMatch done;
    TRY_VERIFY_WITH_TIMEOUT((done = kDone.match(sim.output())).hasMatch(), 20000);
    // Without skipped bytes the client never fell behind, and the comparison below would prove
    // nothing about skipping.
    QVERIFY(done.captured(2).toLongLong() > 0);
    const qint64 given = done.captured(1).toLongLong();
    slow->setReadBufferSize(0);
    qint64 got = 0;
    // Adds up what arrives in short waits, as the backlog comes in many parts, until the number
    // the simulator named is reached.
    const auto readAll = [&] {
        slow->waitForReadyRead(50);
        got += slow->readAll().size();
        return got >= given;
    };
    TRY_VERIFY_WITH_TIMEOUT(readAll(), 20000);
    // The loop also ends when more than the named number came, so equality is checked here.
    QCOMPARE(got, given);
    // Said once: the noise ended with its seconds, many ticks ago by now.
    QCOMPARE(sim.output().count(QStringLiteral("noise: done")), 1);
}

void TestSimulator::outOfDescriptorsWaits()
{
    // With few descriptors the later clients wait in the listen queue; a failed accept used to
    // be retried without pause, burning a core (bench/run measures that it now idles). The
    // simulator pauses accepting, says so, and serves them once others leave.
    if (!SimulatorProcess::kCanLimitDescriptors) {
        QSKIP("no counterpart: this system has no per-process descriptor limit to run out of");
    }
    SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    // Set before the start, as the limit is for the process about to be launched. Its listening
    // socket and standard streams count too, so fewer than 48 clients can be served at once.
    sim.limitDescriptors(48);
    QVERIFY(sim.start({QStringLiteral("--quiet")}));
    QObject owner;
    std::vector<QTcpSocket *> clients;
    // 60 clients are more than 48 descriptors can hold. The system can complete a connection
    // before the simulator accepts it, so a waiting client may look connected and can send its
    // command.
    for (int n = 0; n < 60; ++n) {
        clients.push_back(client(sim.port(), &owner));
    }
    TRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("cannot accept")), 5000);
    for (QTcpSocket *socket : clients) {
        socket->write(".RS1\r");
    }
    // canReadLine takes nothing from the socket, so the count can be repeated and the replies are
    // still there for the loop below.
    auto answered = [&] {
        return std::count_if(clients.begin(), clients.end(),
                             [](QTcpSocket *socket) { return socket->canReadLine(); });
    };
    TRY_VERIFY_WITH_TIMEOUT(answered() > 10, 5000);
    // Some must still be without an answer, or the limit was never reached and the rest of the
    // test would show nothing.
    QVERIFY(answered() < 60);

    // Those served leave; some of the waiting ones are served now.
    std::vector<QTcpSocket *> waiting;
    for (QTcpSocket *socket : clients) {
        if (socket->canReadLine()) {
            // abort closes at once, and the simulator gets a descriptor back for each client that
            // leaves.
            socket->abort();
        } else {
            waiting.push_back(socket);
        }
    }
    // One newly served client is enough to show that accepting has resumed; how many follow
    // depends on the descriptors freed.
    TRY_VERIFY_WITH_TIMEOUT(std::any_of(waiting.begin(), waiting.end(),
                                        [](QTcpSocket *socket) { return socket->canReadLine(); }),
                            10000);
}

// Runs with an event loop, which the sockets and processes need, but without a GUI, so no display
// is required.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
