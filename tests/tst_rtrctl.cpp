// rtrctl as a script runs it: the real program against a router on 127.0.0.1 and the simulated
// router over its pseudo-terminal.
#include "files.h"
#include "linksupport.h"
#include "namesoracle.h"
#include "trywait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <memory>

using testsupport::FakeRouter;

namespace {

using Outcome = testsupport::ProgramOutcome;

// Runs rtrctl to its end with the input on its standard input and returns the exit code and what
// it wrote. RTRCTL_PROGRAM has to be a string literal, since QStringLiteral takes nothing else.
Outcome runCtl(const QStringList &arguments, const QByteArray &input = {})
{
    return testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), arguments, input);
}

// Text lines as standard output ends them on this system.
QByteArray textLines(QByteArray text)
{
#if defined(Q_OS_WIN)
    // Only for output that rtrctl writes as text. Router bytes passed through unchanged are
    // compared without this, or their own CR LF would be expected as CR CR LF on Windows.
    text.replace("\n", "\r\n");
#endif
    return text;
}

// Puts the port of the given router in front of the command. Rows that add a serial option
// therefore name two links, and a row with no arguments still passes --port.
QStringList at(const FakeRouter &router, QStringList arguments)
{
    return QStringList{QStringLiteral("--port"), QString::number(router.port())} + arguments;
}

} // namespace

// Each test starts rtrctl as a process of its own and judges it by its exit code, its two output
// streams, its files and what the router at the other end got. The exit codes expected are 0 for
// done, 1 for a link, output or log that failed, 2 for input refused before any link is opened, 3
// for names that are incomplete, and 128 plus the signal number for a takes or names run cut
// short.
class TestRtrctl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void takeSendsThePanelsCommand_data();
    void takeSendsThePanelsCommand();
    void takesFileSentInOrder();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void namesAsThePanelWritesThem();
    void fewerNamesThanAsked();
    void linkFailures();
    void namesOverASerialLine();
    void serialTakesAreWrittenOut();
    void routerThatEndsTheLink_data();
    void routerThatEndsTheLink();
    void endsSayWhatWasDone_data();
    void endsSayWhatWasDone();
    void namesLostToAFloodAreTold();
    void dryRunOpensNoLink();
    void numberedNames();
    void linkFromTheEnvironment();
    void routerBytesEscapedOnATerminal();
    void failedLogIsTold();
    void sendShowsTheAnswer();
    void serialLineEndsMidway();
    void watchShowsWhatComes();
};

void TestRtrctl::takeSendsThePanelsCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("sent");
    // The arguments are source then destination, the command has them the other way round: "5 10"
    // is sent as 10,5. The letters before the numbers name the levels, VAB being 1, 2 and 3.
    QTest::newRow("levels 1 to 3 unless given")
        << QStringList{QStringLiteral("take"), QStringLiteral("5"), QStringLiteral("10")}
        << QByteArray(".SVAB10,5\r");
    // The letters follow the order of the levels, not the order given: 8,1 is sent as VG, with the
    // V of level 1 first.
    QTest::newRow("levels given") << QStringList{QStringLiteral("take"), QStringLiteral("1024"),
                                                 QStringLiteral("1"), QStringLiteral("--levels"),
                                                 QStringLiteral("8,1")}
                                  << QByteArray(".SVG1,1024\r");
    // As the panel reads its command line: a long option with one dash.
    QTest::newRow("one dash") << QStringList{QStringLiteral("take"), QStringLiteral("5"),
                                             QStringLiteral("10"), QStringLiteral("-levels"),
                                             QStringLiteral("1")}
                              << QByteArray(".SV10,5\r");
}

void TestRtrctl::takeSendsThePanelsCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, sent);
    FakeRouter router;
    const Outcome outcome = runCtl(at(router, arguments));
    QCOMPARE(outcome.code, 0);
    // rtrctl may have ended before the router here has read the bytes, so the comparison is given
    // time. Comparing the whole list also shows that one command was sent and no second one.
    TRY_COMPARE(router.commands(), QByteArrayList{sent});
}

void TestRtrctl::takesFileSentInOrder()
{
    FakeRouter router;
    // SOURCE DESTINATION, as take has them: "5 10" is one route on the command line and in a file.
    const QByteArray routes = "# the venue's evening set\r\n5 10\r\n\r\n6 11 1,2\r\n7\t12\t8\r\n";
    // The name "-" makes takes read standard input. Of the five lines the comment and the blank
    // one are passed over, which leaves three routes with CR LF ends and with spaces or tabs
    // between the fields.
    const Outcome outcome =
        runCtl(at(router, {QStringLiteral("takes"), QStringLiteral("-")}), routes);
    QCOMPARE(outcome.code, 0);
    // Levels are chosen line by line: none given means VAB, "1,2" gives VA and "8" gives G. The
    // setting of one line does not carry over to the next.
    TRY_COMPARE(router.commands(), (QByteArrayList{".SVAB10,5\r", ".SVA11,6\r", ".SG12,7\r"}));
    FakeRouter single;
    QCOMPARE(runCtl(at(single, {QStringLiteral("take"), QStringLiteral("5"), QStringLiteral("10")}))
                 .code,
             0);
    // value(0) gives an empty array when no command has come, so a missing take fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(single.commands().value(0), router.commands().value(0));
    // A file with no take in it is done at once, having sent nothing.
    FakeRouter idle;
    const Outcome none = runCtl(at(idle, {QStringLiteral("takes"), QStringLiteral("-")}),
                                "# nothing tonight\r\n\r\n");
    QCOMPARE(none.code, 0);
    QVERIFY(idle.commands().isEmpty());
    // A file of exactly the bound is read (4096 comment lines of 256 bytes).
    const QByteArray comment = "#" + QByteArray(254, 'x') + "\n";
    // That makes 1048576 bytes, the figure named when a larger file is refused. A bound that left
    // out its own last byte would show here as a code other than 0.
    const Outcome bound =
        runCtl(at(idle, {QStringLiteral("takes"), QStringLiteral("-")}), comment.repeated(4096));
    QVERIFY2(bound.code == 0, qPrintable(bound.error));
}

void TestRtrctl::badInputSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    // A piece of the message, which the test wants on standard error exactly once.
    QTest::addColumn<QString>("said");
    const QString takes = QStringLiteral("takes");
    const QString stdinName = QStringLiteral("-");
    QTest::newRow("a bad line in the takes")
        << QStringList{takes, stdinName} << QByteArray("5 10\n6 11\n1025 12\n")
        << QStringLiteral("Line 3 of \"-\" is not a take: \"1025\" is not a number from 1 to 1024");
    QTest::newRow("a take with one number") << QStringList{takes, stdinName} << QByteArray("10\n")
                                            << QStringLiteral("Line 1 of \"-\" is not a take");
    QTest::newRow("level 9") << QStringList{QStringLiteral("take"), QStringLiteral("1"),
                                            QStringLiteral("2"), QStringLiteral("--levels"),
                                            QStringLiteral("1,9")}
                             << QByteArray() << QStringLiteral("levels \"1,9\"");
    // The port that at() adds is still there, so this is a command line with options but no
    // command, not an empty one.
    QTest::newRow("no command") << QStringList{} << QByteArray()
                                << QStringLiteral("No command was given.");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("route")} << QByteArray()
                                     << QStringLiteral("\"route\" is not a command.");
    QTest::newRow("last below first")
        << QStringList{QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("9"),
                       QStringLiteral("3")}
        << QByteArray() << QStringLiteral("The last number (3) is below the first (9).");
    // The program gets a backslash and a q. A backslash starts an escape in the text to send, as
    // in \r, and \q is none that it knows.
    QTest::newRow("a broken escape")
        << QStringList{QStringLiteral("send"), QStringLiteral(".RS1\\q")} << QByteArray()
        << QStringLiteral("cannot be sent");
    // The first link is the --port from at(), the second the serial port named here.
    QTest::newRow("two links") << QStringList{QStringLiteral("--serial-port"), QStringLiteral("1"),
                                              QStringLiteral("watch")}
                               << QByteArray() << QStringLiteral("not both");
    QTest::newRow("an option twice, not the last one taken")
        << QStringList{QStringLiteral("take"),     QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("--levels"), QStringLiteral("1"), QStringLiteral("--levels"),
                       QStringLiteral("2")}
        << QByteArray() << QStringLiteral("--levels was given more than once.");
    // Plain digits are asked for, so the plus sign is refused although 23 itself lies within the
    // range.
    QTest::newRow("a number with a sign, as the panel refuses it")
        << QStringList{QStringLiteral("--timeout"), QStringLiteral("+23"), QStringLiteral("watch")}
        << QByteArray()
        << QStringLiteral("--timeout takes a whole number from 0 to 3600000, not \"+23\".");
    // Each of these options belongs to other commands. Given with watch it has to be refused, not
    // silently ignored.
    for (const char *misplaced : {"--out", "--numbered", "--wait", "--dry-run"}) {
        QStringList arguments{QStringLiteral("watch"), QLatin1String(misplaced)};
        // These two take a value. Without one the row could be refused for the missing value, and
        // the misplaced option would go untested.
        if (QByteArray(misplaced) == "--out" || QByteArray(misplaced) == "--wait") {
            arguments << QStringLiteral("1");
        }
        QTest::addRow("%s with watch", misplaced)
            << arguments << QByteArray() << QStringLiteral("goes with");
    }
    QTest::newRow("watch with an argument")
        << QStringList{QStringLiteral("watch"), QStringLiteral("now")} << QByteArray()
        << QStringLiteral("\"watch\" was given the wrong number of arguments.");
    QTest::newRow("bad serial settings, said once")
        << QStringList{QStringLiteral("--serial-settings"), QStringLiteral("9600,Q,8,1"),
                       QStringLiteral("watch")}
        << QByteArray() << QStringLiteral("The serial settings \"9600,Q,8,1\" cannot be used");
    // With the "1 " in front the line has 302 bytes before its line feed. The reason given must be
    // the length, not that the long number is out of range.
    QTest::newRow("a line past its bound")
        << QStringList{takes, stdinName} << QByteArray("1 " + QByteArray(300, '2') + "\n")
        << QStringLiteral("Line 1 of \"-\" is not a take: a line holds at most 256 bytes");
    // Two MiB of empty lines: no line is too long and none is a bad take, so only the size of the
    // file can be the reason for the refusal.
    QTest::newRow("a file past its bound")
        << QStringList{takes, stdinName} << QByteArray(2 * 1024 * 1024, '\n')
        << QStringLiteral("larger than 1048576 bytes");
    // UTF-16 and control bytes are quoted escaped: a NUL cut the sentence, ESC reached the
    // terminal.
    QTest::newRow("a UTF-16 file")
        << QStringList{takes, stdinName} << QByteArray("1\0 \0002\0\n\0", 8)
        << QStringLiteral("\"1\\x00\" is not a number from 1 to 1024. Nothing was sent.");
    // The field is a 1 followed by the sequence that clears a terminal's screen. The hex escape in
    // the literal ends at the bracket, which is not a hex digit, so the byte is 1B as meant.
    QTest::newRow("an escape in a field")
        << QStringList{takes, stdinName} << QByteArray("1\x1b[2J 2\n")
        << QStringLiteral("\"1\\x1B[2J\" is not a number");
}

void TestRtrctl::badInputSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, said);
    FakeRouter router;
    const Outcome outcome = runCtl(at(router, arguments), input);
    QCOMPARE(outcome.code, 2);
    QVERIFY2(outcome.error.contains(said), qPrintable(outcome.error));
    // A mistake on the command line is answered with the usage, a mistake in the input with the
    // assurance that nothing was sent. Either of them will do here.
    QVERIFY(outcome.error.contains(QStringLiteral("Usage: rtrctl")) ||
            outcome.error.contains(QStringLiteral("Nothing was sent.")));
    // Neither a connection already taken up nor one still waiting at the listener: the input was
    // refused before rtrctl tried the link.
    QVERIFY(!router.peer());
    QVERIFY(!router.server()->hasPendingConnections());
    // A message printed both where the mistake is found and again at the end of the program would
    // count 2.
    QCOMPARE(outcome.error.count(said), 1);
    // Checked for each row, though it matters most for those with control bytes: they may be
    // quoted only in escaped form.
    QVERIFY2(!outcome.error.contains(u'\x1b'), qPrintable(outcome.error));
}

void TestRtrctl::namesAsThePanelWritesThem()
{
    FakeRouter router;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Source.txt"));
    const QString log = dir.filePath(QStringLiteral("session.log"));
    // The range includes both ends, so 3 to 5 asks for three names, one request each.
    Outcome outcome = runCtl(at(router, {QStringLiteral("--log"), log, QStringLiteral("names"),
                                         QStringLiteral("sources"), QStringLiteral("3"),
                                         QStringLiteral("5"), QStringLiteral("--out"), file}));
    QCOMPARE(outcome.code, 0);
    // No waiting is needed here: rtrctl ends with 0 only after all three replies, and the router
    // sends a reply only once it has read the request.
    QCOMPARE(router.commands(), (QByteArrayList{".RS3\r", ".RS4\r", ".RS5\r"}));
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error)); // no progress bar into a pipe
    const QByteArray replies = "Source 3\r\nSource 4\r\nSource 5\r\n";
    // The expected file comes from the helper that tst_receivebuffer.cpp checks. Each CR becomes
    // CR LF and the router's own LF stays, so the file reads "Source 3", CR LF, LF, "Source 4" and
    // so on, and ends after the last CR LF.
    QCOMPARE(testsupport::fileBytes(file), testsupport::namesFileOf(replies));
    const QByteArray logged = testsupport::fileBytes(log).value_or(QByteArray());
    // Fields are separated by tabs, and a carriage return inside the data is written as a
    // backslash and an r, which keeps a record on one line.
    QVERIFY(logged.contains("\tsent\t.RS3\\r\t"));
    QVERIFY(logged.contains("\tdownload ended\t3 names asked, 3 came back\n"));
    // Numbered as the panel's lists and log show them.
    QVERIFY(logged.contains("\tdownload started\tsource names from 0003 to 0005\n"));
    // The whole run as the panel logs one: the link, the replies, the file, the close.
    const QByteArray link = "\ttcp 127.0.0.1:" + QByteArray::number(router.port());
    // Each expected piece starts with a tab and most end with a tab or line feed, so that whole
    // fields are matched and not parts of longer ones. The order of the records is not checked.
    for (const QByteArray &line :
         {link + "\tconnecting\n", link + "\tconnected\n", link + "\treceived\tSource 3\\r\\n\t",
          link + "\tfile written\t" + file.toUtf8() + "\n", link + "\tclosed\tby rtrctl\n",
          QByteArray("\t-\tlog opened\trtrctl ")}) {
        QVERIFY2(logged.contains(line), line.constData());
    }

    // Without a file: the names, one a line, as text lines end on the system.
    FakeRouter again;
    outcome = runCtl(at(again, {QStringLiteral("names"), QStringLiteral("destinations"),
                                QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(outcome.code, 0);
    // Here each name is a plain text line; the extra line feeds that the file keeps from the
    // router's CR LF do not appear.
    QCOMPARE(outcome.out, textLines("Destination 1\nDestination 2\n"));
}

void TestRtrctl::fewerNamesThanAsked()
{
    // Only the second of the three requests is answered; an empty reply stands for a router that
    // stays silent.
    FakeRouter router([](const QByteArray &command) {
        return command == ".RS2\r" ? QByteArray("Two\r") : QByteArray();
    });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Source.txt"));
    const Outcome outcome =
        runCtl(at(router, {QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                           QStringLiteral("3"), QStringLiteral("--out"), file}));
    // 3 tells a script that the names are incomplete, as opposed to a link that failed, which is
    // 1.
    QCOMPARE(outcome.code, 3);
    QVERIFY2(outcome.error.contains(QStringLiteral("asked for 3 names and 1 came back")),
             qPrintable(outcome.error));
    // What did come back is still written, unlike after an interrupt, where the old file is left
    // alone. The single CR of the reply becomes CR LF.
    QCOMPARE(testsupport::fileBytes(file), QByteArray("Two\r\n"));
}

void TestRtrctl::linkFailures()
{
    // The router is gone at the end of the inner block. What stays is a port number that was in
    // use a moment ago and has no listener now, so the connection is refused.
    quint16 closedPort = 0;
    {
        FakeRouter gone;
        closedPort = gone.port();
    }
    QTemporaryDir logs;
    const QString refusedLog = logs.filePath(QStringLiteral("refused.log"));
    Outcome outcome =
        runCtl({QStringLiteral("--port"), QString::number(closedPort), QStringLiteral("--log"),
                refusedLog, QStringLiteral("take"), QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(outcome.code, 1);
    // No host was given on the command line; the message names the address that was actually
    // tried.
    QVERIFY2(outcome.error.contains(QStringLiteral("tcp 127.0.0.1:%1").arg(closedPort)),
             qPrintable(outcome.error));
    // The log is opened before the link, so a link that never comes up still leaves its error
    // there.
    QVERIFY(testsupport::fileBytes(refusedLog).value_or(QByteArray()).contains("\terror\t"));

    // A router that never answers the connect: the bound given, not the 20 s default.
    const testsupport::SilentListener silent;
    // Port 0 would mean that the listener was not set up, and the timing below would then prove
    // nothing.
    QVERIFY(silent.port() != 0);
    QElapsedTimer took;
    took.start();
    outcome = runCtl({QStringLiteral("--port"), QString::number(silent.port()),
                      QStringLiteral("--timeout"), QStringLiteral("300"), QStringLiteral("take"),
                      QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(outcome.code, 1);
    // Far more than the 300 ms asked for, to allow for a slow machine, but below the 20 s default:
    // only a --timeout that was ignored takes longer.
    QVERIFY2(took.elapsed() < 15000, qPrintable(outcome.error));

    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyMissing"));
    outcome = runCtl({QStringLiteral("--serial-device"), missing, QStringLiteral("take"),
                      QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(outcome.code, 1);
    // The space after the path makes sure that the path is quoted to its end.
    QVERIFY2(outcome.error.contains(QStringLiteral("The serial device %1 ").arg(missing)),
             qPrintable(outcome.error));
    // The failure is in the log too.
    const QString log = dir.filePath(QStringLiteral("session.log"));
    outcome = runCtl({QStringLiteral("--serial-device"), missing, QStringLiteral("--log"), log,
                      QStringLiteral("take"), QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(outcome.code, 1);
    QVERIFY(testsupport::fileBytes(log).value_or(QByteArray()).contains("\tport failed\t"));
    // A device given by its path has no port number, so the message must not fall back on one.
    QVERIFY2(!outcome.error.contains(QStringLiteral("Port 1")), qPrintable(outcome.error));

    // A port number is a serial link, never the TCP default.
    outcome = runCtl({QStringLiteral("--serial-port"), QStringLiteral("72"), QStringLiteral("take"),
                      QStringLiteral("1"), QStringLiteral("1")});
    // 72 is the highest number accepted, so the run gets past the check of its arguments and fails
    // with 1 at the port itself, not with 2.
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.error.contains(QStringLiteral("Port 72")), qPrintable(outcome.error));
}

void TestRtrctl::namesOverASerialLine()
{
#if defined(Q_OS_WIN)
    QSKIP("the simulator makes no pseudo-terminal on Windows");
#endif
    testsupport::SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(sim.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pty")}));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Destination.txt"));
    // The same download as over TCP, with the simulator's pseudo-terminal as the serial device.
    // The simulator calls its destinations "Monitor", so the names show which end answered.
    const Outcome outcome =
        runCtl({QStringLiteral("--serial-device"), sim.pty(), QStringLiteral("names"),
                QStringLiteral("destinations"), QStringLiteral("7"), QStringLiteral("8"),
                QStringLiteral("--out"), file});
    QCOMPARE(outcome.code, 0);
    QCOMPARE(testsupport::fileBytes(file), testsupport::namesFileOf("Monitor 7\r\nMonitor 8\r\n"));

    // The device from the environment: a name, not a port number.
    testsupport::ProgramRun run;
    run.environment = {{QStringLiteral("RTR_SERIAL_PORT"), sim.pty()}};
    // First and last are the same number, which is a valid range of one name. The variable alone
    // chooses the link here, since no link option is given.
    const Outcome fromEnvironment =
        testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM),
                                {QStringLiteral("names"), QStringLiteral("destinations"),
                                 QStringLiteral("9"), QStringLiteral("9")},
                                run);
    QVERIFY2(fromEnvironment.code == 0, qPrintable(fromEnvironment.error));
    QCOMPARE(fromEnvironment.out, textLines("Monitor 9\n"));
}

void TestRtrctl::serialTakesAreWrittenOut()
{
    // Regression: the port was closed straight after the write, dropping what Qt still held, so
    // no serial take ever reached the router while rtrctl ended 0.
#if defined(Q_OS_WIN)
    QSKIP("the simulator makes no pseudo-terminal on Windows");
#endif
    // A real second process is at the other end of the line, so what it prints proves that the
    // bytes left rtrctl before the port was closed.
    testsupport::SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(sim.start({QStringLiteral("--pty")}));
    const QStringList device{QStringLiteral("--serial-device"), sim.pty()};
    Outcome outcome = runCtl(
        device + QStringList{QStringLiteral("take"), QStringLiteral("5"), QStringLiteral("10")});
    QVERIFY2(outcome.code == 0, qPrintable(outcome.error));
    // The simulator's output comes separately from the end of rtrctl, so it is waited for.
    // Destination 10 and source 5 show that the two numbers were not swapped on the way.
    TRY_VERIFY(sim.output().contains(QStringLiteral("crosspoint B: destination 10 <- source 5")));
    outcome = runCtl(device + QStringList{QStringLiteral("takes"), QStringLiteral("-")},
                     "1 2\n3 4\n5 6\n");
    QVERIFY2(outcome.code == 0, qPrintable(outcome.error));
    // The last line of the file is the one to wait for: a serial line keeps its order, so the two
    // takes before it have arrived by then.
    TRY_VERIFY(sim.output().contains(QStringLiteral("crosspoint B: destination 6 <- source 5")));
    // One take from the first run and three from the file. A take that was lost or sent twice
    // changes the count.
    QCOMPARE(sim.output().count(QStringLiteral("serial <- \".S")), 4);

    // Logged as the panel logs it: the port, the take, and the router's reply to it.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("session.log"));
    outcome = runCtl(device + QStringList{QStringLiteral("--log"), log, QStringLiteral("take"),
                                          QStringLiteral("7"), QStringLiteral("8")});
    QVERIFY2(outcome.code == 0, qPrintable(outcome.error));
    const QByteArray logged = testsupport::fileBytes(log).value_or(QByteArray());
    // The reply can be in the log only if rtrctl still reads after the take is written and before
    // it closes the port. Closing straight away would lose that record even though the take itself
    // arrives.
    for (const QByteArray &line :
         {QByteArray("\tport opened\n"), QByteArray("\tsent\t.SVAB8,7\\r\t"),
          QByteArray("\treceived\tOK 8,7 VAB\\r\\n\t"), QByteArray("\tport closed\n")}) {
        QVERIFY2(logged.contains(line), logged.constData());
    }
}

namespace {

// A router that ends the one connection made to it once it has read `after` commands (0: as
// soon as it is made), by a close or a reset. It runs on a thread of its own that waits in accept
// and read, so that the end never waits for the test's event loop.
//
// rtrctl gives the router a pace after its last take; a loaded machine may run this thread later
// than that. Such an end comes after rtrctl has ended, or after more takes than the router was to
// hear, and proves nothing: late() says so, and the test tries again.
class EndingRouter
{
public:
    // Returns only when the thread is listening, so the port is known and a program started right
    // afterwards finds the listener.
    EndingRouter(int after, bool reset)
    {
        QSemaphore listening;
        m_thread.reset(QThread::create([this, after, reset, &listening] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            m_port = server.serverPort();
            // Must come after m_port is set: the release and the acquire in the constructor hand
            // the number over to the other thread, which is why m_port needs no lock.
            listening.release();
            // Once told to stop, a connection already made is still served: its end is late.
            for (bool last = false; !server.waitForNewConnection(last ? 0 : 20);) {
                if (last) {
                    return;
                }
                // Read after a wait that found nothing. One more pass then follows with no waiting
                // time, and it catches a connection made between that wait and the stop.
                last = m_stop;
            }
            // The server is the socket's parent and would delete it as well. Declared after the
            // server, the pointer is destroyed first, and the socket takes itself off the server's
            // list of children.
            std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
            int heard = 0;
            // Each command ends in one CR, so counting them works however the bytes are split
            // between reads. With 0 the loop is skipped, and a peer that stays silent for 5 s ends
            // it.
            while (heard < after && peer->waitForReadyRead(5000)) {
                heard += int(peer->readAll().count('\r'));
            }
            // What has come meanwhile, and whether rtrctl has already closed its end.
            while (peer->waitForReadyRead(0)) {
                heard += int(peer->readAll().count('\r'));
            }
            heard += int(peer->readAll().count('\r'));
            // Late means that rtrctl had already closed its end, or that more commands came than
            // the router was to hear, such as three where it should have ended after two. With 0
            // the count does not matter, since a take may arrive before the end shows.
            m_late =
                peer->state() != QAbstractSocket::ConnectedState || (after > 0 && heard > after);
            // abort() drops the connection at once, close() ends it in the orderly way; rtrctl has
            // to notice both.
            if (reset) {
                peer->abort();
            } else {
                peer->close();
            }
        }));
        m_thread->start();
        listening.acquire();
    }
    // The thread works on this object's members, so the object must not go away before the thread
    // has finished.
    ~EndingRouter() { wait(); }
    // The thread holds a pointer to the object it was started from, which a copy would not be.
    EndingRouter(const EndingRouter &) = delete;
    EndingRouter &operator=(const EndingRouter &) = delete;
    quint16 port() const { return m_port; }
    // Waits for the router to be done with its connection.
    bool late()
    {
        // Waiting first is what makes the plain bool safe to read: the thread writes it before it
        // ends.
        wait();
        return m_late;
    }

private:
    void wait()
    {
        // Needed for a program that never connected: the thread would otherwise go on waiting for
        // a connection. Calling this twice, from late() and then the destructor, does no harm.
        m_stop = true;
        m_thread->wait();
    }

    // The one member that both threads use while the other is running, hence atomic. The port is
    // handed over by the semaphore, m_late by the end of the thread.
    std::atomic_bool m_stop{false};
    bool m_late = false;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

void TestRtrctl::routerThatEndsTheLink_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QByteArray>("takes");
    QTest::addColumn<QString>("said");
    // Whether the take was still written before the end showed is the system's race: either way
    // the link's end is said.
    const QString ended = QStringLiteral("The link to the router (tcp 127.0.0.1:");
    QTest::newRow("closes at once") << 0 << false << QByteArray("5 10\n") << ended;
    QTest::newRow("resets at once") << 0 << true << QByteArray("5 10\n") << ended;
    // All the work was sent, so a count would say nothing. The link has to be watched for a while
    // after the last take for its end to be seen at all.
    QTest::newRow("closes after the only take")
        << 1 << false << QByteArray("5 10\n")
        << QStringLiteral("The take was sent, but the link did not stay up");
    // The third take must not be counted: the router ended the link after the second.
    QTest::newRow("closes after two of three")
        << 2 << false << QByteArray("1 2\n3 4\n5 6\n") << QStringLiteral("2 of 3 takes were sent.");
}

void TestRtrctl::routerThatEndsTheLink()
{
    // Each ended 0: the take went into a socket that the router had already given up.
    QFETCH(int, after);
    QFETCH(bool, reset);
    QFETCH(QByteArray, takes);
    QFETCH(QString, said);
    // A router late every time is an rtrctl that does not wait for it.
    constexpr int kTries = 5;
    // No condition here: the loop is left by the break after a try that counts, or by a failed
    // check, which returns from the function.
    for (int tried = 1;; ++tried) {
        EndingRouter router(after, reset);
        const Outcome outcome = runCtl({QStringLiteral("--port"), QString::number(router.port()),
                                        QStringLiteral("takes"), QStringLiteral("-")},
                                       takes);
        // Asked before the outcome is judged. A late end says nothing about rtrctl, so its exit
        // code is not looked at and a new router is tried.
        if (router.late()) {
            // Four late tries are passed over; at the fifth 5 < 5 is false and the test fails,
            // which keeps the loop from going on for good.
            QVERIFY2(tried < kTries, "rtrctl ended before the router could end the link, each try");
            continue;
        }
        // Whether the link was closed or reset, and however many takes went out, a lost link is 1
        // and never 0.
        QCOMPARE(outcome.code, 1);
        QVERIFY2(outcome.error.contains(said), qPrintable(outcome.error));
        break;
    }
}

void TestRtrctl::endsSayWhatWasDone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("signal");     // sent once the router has three commands; 0: none
    QTest::addColumn<QString>("output"); // standard output's file; empty: a pipe
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said"); // a pattern; its number, if any, is the count done
    QByteArray fifty;
    // Fifty takes leave plenty undone when the signal comes after the third command; a short list
    // could be finished before it arrives.
    for (int n = 1; n <= 50; ++n) {
        fifty += QByteArray::number(n) + " 1\n";
    }
    // 130 is 128 plus 2, the number of SIGINT. The pattern captures the count, since how far the
    // run gets before the signal takes effect differs from run to run.
    QTest::newRow("takes, interrupted")
        << QStringList{QStringLiteral("takes"), QStringLiteral("-")} << fifty << SIGINT << QString()
        << 130 << QStringLiteral("Interrupted: (\\d+) of 50 takes were sent\\.");
    // The test replaces %out with a path in its own temporary directory, which does not exist yet
    // when the rows are made. 143 is 128 plus 15, the number of SIGTERM.
    QTest::newRow("names, terminated")
        << QStringList{QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                       QStringLiteral("50"),    QStringLiteral("--out"),   QStringLiteral("%out")}
        << QByteArray() << SIGTERM << QString() << 143
        << QStringLiteral("Download interrupted after (\\d+) of 50 names: no file was written");
    // Writing to /dev/full fails as on a full disk. A dry run needs no router, so nothing but the
    // output can go wrong, and a lost output must not end with 0.
    QTest::newRow("standard output full, a done's words")
        << QStringList{QStringLiteral("take"), QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("--dry-run")}
        << QByteArray() << 0 << QStringLiteral("/dev/full") << 1
        << QStringLiteral("Standard output cannot be written");
    // Here the names do come back from the router, but cannot be passed on: that is a failure of
    // the run too.
    QTest::newRow("standard output full")
        << QStringList{QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                       QStringLiteral("2")}
        << QByteArray() << 0 << QStringLiteral("/dev/full") << 1
        << QStringLiteral("Standard output cannot be written");
}

void TestRtrctl::endsSayWhatWasDone()
{
    if (!testsupport::kCanSignal) {
        QSKIP("no signals and no /dev/full on this system");
    }
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, signal);
    QFETCH(QString, output);
    QFETCH(int, code);
    QFETCH(QString, said);
    FakeRouter router;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Source.txt"));
    // The file is there before the run, so that an interrupted download can be seen to leave the
    // earlier names as they were.
    QVERIFY(testsupport::writeFile(file, "the names from before\r\n"));
    // Done here because the directory is made anew for each row. Rows without %out are left
    // unchanged.
    arguments.replaceInStrings(QStringLiteral("%out"), file);
    const QString log = dir.filePath(QStringLiteral("session.log"));
    arguments = QStringList{QStringLiteral("--log"), log} + arguments;
    testsupport::ProgramRun run;
    run.input = input;
    run.outputFile = output;
    run.signal = signal;
    if (signal != 0) {
        // Looked at while the program runs. Three commands show that the work has started, so the
        // signal does not hit a program that is still starting up.
        run.signalWhen = [&router] { return router.commands().size() >= 3; };
    }
    const Outcome outcome =
        testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), at(router, arguments), run);
    QCOMPARE(outcome.code, code);
    // The text of the row is used as a regular expression. Only the rows with a signal have a
    // group in it, so the count is read for those alone.
    const QRegularExpressionMatch match = QRegularExpression(said).match(outcome.error);
    QVERIFY2(match.hasMatch(), qPrintable(outcome.error));
    if (signal != 0) {
        // The count said is what went out: the takes the router gets, the names that came back
        // of the requests it got.
        const int done = match.captured(1).toInt();
        if (arguments.first() == QLatin1String("takes")) {
            TRY_COMPARE(int(router.commands().size()), done);
        }
        QVERIFY(done <= router.commands().size() && router.commands().size() < 50);
        // And the log says it too.
        QVERIFY(testsupport::fileBytes(log)
                    .value_or(QByteArray())
                    .contains("\tmessage\t" + match.captured(0).first(10).toUtf8()));
    }
    // Holds in each row: the terminated download must not replace or empty the file, and the other
    // commands do not name it.
    QCOMPARE(testsupport::fileBytes(file), QByteArray("the names from before\r\n"));
}

void TestRtrctl::namesLostToAFloodAreTold()
{
    // The receive bound dropped the oldest bytes, names among them, and rtrctl ended 0.
    testsupport::SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    // The noise is meant to come faster than rtrctl's receive buffer can hold it, so that the
    // oldest bytes are dropped while names are still being fetched.
    QVERIFY(sim.start(
        {QStringLiteral("--quiet"), QStringLiteral("--noise-rate"), QStringLiteral("20000000")}));
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("session.log"));
    const Outcome outcome =
        runCtl({QStringLiteral("--port"), QString::number(sim.port()), QStringLiteral("--log"), log,
                QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                QStringLiteral("30"), QStringLiteral("--out"),
                dir.filePath(QStringLiteral("Source.txt"))});
    // The same code as for names that did not come back: a script sees in both cases that the list
    // may be incomplete.
    QCOMPARE(outcome.code, 3);
    QVERIFY2(outcome.error.contains(QStringLiteral("the oldest data was dropped")),
             qPrintable(outcome.error));
    // The loss is written to the log as well as to standard error, so it can be found after the
    // run.
    QVERIFY(testsupport::fileBytes(log)
                .value_or(QByteArray())
                .contains("\tmessage\tThe router sent more than rtrctl keeps"));
}

void TestRtrctl::dryRunOpensNoLink()
{
    FakeRouter router;
    // The port given belongs to a live router, so a connection made by mistake would succeed and
    // be seen at the end of the test.
    Outcome outcome = runCtl(
        at(router, {QStringLiteral("take"), QStringLiteral("5"), QStringLiteral("10"),
                    QStringLiteral("--levels"), QStringLiteral("1"), QStringLiteral("--dry-run")}));
    QCOMPARE(outcome.code, 0);
    // The command's CR is shown as a backslash and an r, followed by a real line end, so each
    // command stays on one line.
    QCOMPARE(outcome.out, textLines(".SV10,5\\r\n"));
    outcome = runCtl(
        at(router, {QStringLiteral("takes"), QStringLiteral("-"), QStringLiteral("--dry-run")}),
        "5 10\n6 11 8\n");
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.out, textLines(".SVAB10,5\\r\n.SG11,6\\r\n"));
    // Lets this process take up a connection that may be waiting. Without it peer() could be null
    // merely because nothing had been handled yet.
    testsupport::runDueEvents();
    QVERIFY(!router.peer());
    QVERIFY(!router.server()->hasPendingConnections());
}

void TestRtrctl::numberedNames()
{
    // A router that misses a reply: the numbers show where the names slip.
    FakeRouter router([](const QByteArray &command) {
        // Request 4 gets no reply, the others get the usual one.
        return command == ".RS4\r" ? QByteArray() : testsupport::nameReply(command);
    });
    const Outcome outcome =
        runCtl(at(router, {QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("3"),
                           QStringLiteral("5"), QStringLiteral("--numbered")}));
    QCOMPARE(outcome.code, 3);
    // A reply does not say which request it belongs to, so the numbers count the names as they
    // come, from the first one asked. Source 5 therefore stands at 0004, and the list ends one
    // number early.
    QCOMPARE(outcome.out, textLines("0003\tSource 3\n0004\tSource 5\n"));
}

void TestRtrctl::linkFromTheEnvironment()
{
    FakeRouter router;
    const QString port = QString::number(router.port());
    testsupport::ProgramRun run;
    // No link option is given below, so the host and the port can only come from these two
    // variables.
    run.environment = {{QStringLiteral("RTR_HOST"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("RTR_PORT"), port}};
    const QStringList take{QStringLiteral("take"), QStringLiteral("5"), QStringLiteral("10")};
    Outcome outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), take, run);
    QVERIFY2(outcome.code == 0, qPrintable(outcome.error));
    TRY_COMPARE(router.commands(), QByteArrayList{".SVAB10,5\r"});

    // The options win over the environment.
    run.environment = {{QStringLiteral("RTR_PORT"), QStringLiteral("not a port")}};
    // The variable holds no number at all, and still the run succeeds: with --port given its value
    // is not even checked.
    outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), at(router, take), run);
    QVERIFY2(outcome.code == 0, qPrintable(outcome.error));
    // The same environment without the option: now the value is needed, and refused with 2 under
    // the variable's own name, which tells the user where to look.
    outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), take, run);
    QCOMPARE(outcome.code, 2);
    QVERIFY2(outcome.error.contains(QStringLiteral("RTR_PORT takes a whole number")),
             qPrintable(outcome.error));

    // Either variable would do by itself. Together they name two links, and rtrctl refuses to pick
    // one for the user.
    run.environment = {{QStringLiteral("RTR_PORT"), port},
                       {QStringLiteral("RTR_SERIAL_PORT"), QStringLiteral("3")}};
    outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), take, run);
    QCOMPARE(outcome.code, 2);
    QVERIFY2(outcome.error.contains(QStringLiteral("leave one unset")), qPrintable(outcome.error));

    // A variable set empty is not set; a serial port number is checked as the option's is.
    run.environment = {{QStringLiteral("RTR_HOST"), QString()}, {QStringLiteral("RTR_PORT"), port}};
    // The empty host falls back to the default address, where the router of this test listens;
    // taken as a host name it would make the link fail.
    outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), take, run);
    QVERIFY2(outcome.code == 0, qPrintable(outcome.error));
    run.environment = {{QStringLiteral("RTR_SERIAL_PORT"), QStringLiteral("99")}};
    outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), take, run);
    QCOMPARE(outcome.code, 2);
    QVERIFY2(outcome.error.contains(
                 QStringLiteral("RTR_SERIAL_PORT takes a whole number from 1 to 72, not \"99\".")),
             qPrintable(outcome.error));
}

void TestRtrctl::routerBytesEscapedOnATerminal()
{
    // A name holding a terminal's control sequences retitled and cleared the operator's terminal.
#if defined(Q_OS_WIN)
    QSKIP("the terminal here is a pseudo-terminal");
#endif
    // After "Cam" comes a sequence that sets the title of a terminal window, then one that clears
    // the screen.
    const QByteArray hostile = "Cam\x1b]0;owned\x07\x1b[2J 1";
    FakeRouter router([&](const QByteArray &command) {
        return command == ".RS1\r" ? hostile + "\r\n" : QByteArray();
    });
    testsupport::SerialPeer terminal;
    QVERIFY2(terminal.isValid(), qPrintable(terminal.whyNot()));
    testsupport::ProgramRun run;
    // With the device as its standard output rtrctl writes to a terminal, which is what makes it
    // escape the bytes.
    run.outputFile = terminal.deviceName();
    const QStringList names{QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                            QStringLiteral("1")};
    const Outcome outcome =
        testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), at(router, names), run);
    QCOMPARE(outcome.code, 0);
    QByteArray shown;
    // The output may arrive in pieces, so each try adds what is new and looks at the whole.
    TRY_VERIFY((shown += terminal.takeReceived()).endsWith('\n'));
    QCOMPARE(shown, QByteArray("Cam\\x1B]0;owned\\x07\\x1B[2J 1\n"));
    // Into a pipe, the router's bytes as they came: a script wants the data.
    const Outcome piped = runCtl(at(router, names));
    QCOMPARE(piped.out, hostile + '\n');
}

void TestRtrctl::failedLogIsTold()
{
    // A full disk under the log: empty standard error, and exit 0.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("small")));
    testsupport::TestDisk disk(dir.filePath(QStringLiteral("small")),
                               testsupport::TestDisk::Kind::Small);
    // Setting up such a disk can fail on a system; the test is then skipped with the reason, not
    // failed.
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    QFile filler(disk.path() + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // Fills the disk in steps of 512 bytes. The flush matters: QFile keeps small writes in memory,
    // and the full disk would otherwise show only later. The loop ends at the first write or flush
    // that fails.
    while (filler.write(QByteArray(512, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    const QString log = disk.path() + QStringLiteral("/session.log");
    // The failure is told in both rounds; --log-may-fail changes the exit code alone.
    for (const bool mayFail : {false, true}) {
        FakeRouter router;
        QStringList arguments{QStringLiteral("--log"), log, QStringLiteral("take"),
                              QStringLiteral("5"), QStringLiteral("10")};
        if (mayFail) {
            arguments << QStringLiteral("--log-may-fail");
        }
        const Outcome outcome = runCtl(at(router, arguments));
        // By default a run without its log counts as failed even though the take went out. The
        // option makes the log a side matter and the code 0.
        QCOMPARE(outcome.code, mayFail ? 0 : 1);
        // One message for the whole run, although several records would go into the log.
        QCOMPARE(outcome.error.count(QStringLiteral("The session log \"%1\" failed").arg(log)), 1);
        QVERIFY2(outcome.error.contains(testsupport::diskFullReason()), qPrintable(outcome.error));
        TRY_COMPARE(router.commands(), QByteArrayList{".SVAB10,5\r"}); // the take is not held up
    }
}

void TestRtrctl::sendShowsTheAnswer()
{
    // Over TCP into a pipe: the router's bytes as they came, written out as they come. The wait
    // leaves a router answering from a loaded test's event loop time to answer.
    FakeRouter router;
    // The argument holds a backslash and an r, which rtrctl turns into a carriage return: the
    // router gets .RS7 and one CR byte.
    const QStringList send{QStringLiteral("send"), QStringLiteral(".RS7\\r"),
                           QStringLiteral("--wait"), QStringLiteral("2000")};
    const Outcome piped = runCtl(at(router, send));
    QVERIFY2(piped.code == 0, qPrintable(piped.error));
    // Compared with the bare bytes on each system: both the CR and the LF of the router must come
    // through unchanged.
    QCOMPARE(piped.out, QByteArray("Source 7\r\n"));
    QCOMPARE(router.commands(), QByteArrayList{".RS7\r"});
#if !defined(Q_OS_WIN)
    // On a terminal, escaped, a line break kept after each line feed.
    testsupport::SerialPeer terminal;
    QVERIFY2(terminal.isValid(), qPrintable(terminal.whyNot()));
    testsupport::ProgramRun run;
    run.outputFile = terminal.deviceName();
    // The same arguments as before, now with a terminal as standard output, so the answer is shown
    // in escaped form.
    Outcome shown = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), at(router, send), run);
    QCOMPARE(shown.code, 0);
    QByteArray screen;
    TRY_VERIFY((screen += terminal.takeReceived()).endsWith('\n'));
    QCOMPARE(screen, QByteArray("Source 7\\r\\n\n"));
    // A line feed first, and a progress bar for names while standard error is a terminal.
    FakeRouter blank([](const QByteArray &) { return QByteArray("\nA\n"); });
    shown = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), at(blank, send), run);
    QCOMPARE(shown.code, 0);
    screen.clear();
    TRY_VERIFY((screen += terminal.takeReceived()).endsWith("A\\n\n"));
    // Each line feed appears as a backslash and an n followed by a real break. The first one comes
    // before any text, so the screen starts with an escape on a line of its own.
    QCOMPARE(screen, QByteArray("\\n\nA\\n\n"));
    testsupport::ProgramRun progress;
    // Only standard error is the terminal here. The bar is drawn there while the names go to
    // standard output, so the two do not mix.
    progress.errorFile = terminal.deviceName();
    const Outcome names =
        testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM),
                                at(router, {QStringLiteral("names"), QStringLiteral("sources"),
                                            QStringLiteral("1"), QStringLiteral("2")}),
                                progress);
    QCOMPARE(names.code, 0);
    screen.clear();
    TRY_VERIFY((screen += terminal.takeReceived()).endsWith("2/2\n"));
    // The bar returns to the start of its line with a CR and draws over itself. The device hands
    // over the raw bytes, so the earlier state 1/2 is still among them after 2/2.
    QVERIFY2(screen.startsWith("\r[") && screen.contains("] 1/2"), screen.constData());

    // Over the simulator's serial line, whose answer is read as the panel's Get reads it.
    testsupport::SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(sim.start({QStringLiteral("--pty")}));
    const Outcome serial =
        runCtl({QStringLiteral("--serial-device"), sim.pty(), QStringLiteral("send"),
                QStringLiteral(".RD3\\r"), QStringLiteral("--wait"), QStringLiteral("2000")});
    QVERIFY2(serial.code == 0, qPrintable(serial.error));
    // Standard output is a pipe again, so the serial answer comes through with its CR LF, as it
    // does over TCP.
    QCOMPARE(serial.out, QByteArray("Monitor 3\r\n"));
#endif
}

void TestRtrctl::serialLineEndsMidway()
{
    // The far end hangs up during a takes file: the end is said with what was sent, exit 1.
    if (!testsupport::SerialPeer::kCanHangUp) {
        QSKIP("a COM port's line cannot hang up, it only goes quiet");
    }
    testsupport::SerialPeer line;
    QVERIFY2(line.isValid(), qPrintable(line.whyNot()));
    QByteArray takes;
    // Thirty takes are more than can be done by the time the line is cut after three.
    for (int n = 1; n <= 30; ++n) {
        takes += QByteArray::number(n) + " 1\n";
    }
    QByteArray heard;
    testsupport::ProgramRun run;
    run.input = takes;
    // No signal is set for this run; the condition only decides when the hang-up below happens.
    // The bytes are collected across calls, because three carriage returns need not come in one
    // piece.
    run.signalWhen = [&] { return (heard += line.takeReceived()).count('\r') >= 3; };
    run.then = [&] { line.hangUp(); };
    const Outcome outcome =
        testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM),
                                {QStringLiteral("--serial-device"), line.deviceName(),
                                 QStringLiteral("takes"), QStringLiteral("-")},
                                run);
    QCOMPARE(outcome.code, 1);
    // The number before "of 30" is left open: how many takes were written when the line went
    // depends on the timing.
    QVERIFY2(outcome.error.contains(QStringLiteral(" of 30 takes were sent.")),
             qPrintable(outcome.error));
}

void TestRtrctl::watchShowsWhatComes()
{
    // What the router sends unasked, as session log lines, until an interrupt ends it as done.
    if (!testsupport::kCanSignal) {
        QSKIP("no signals to end a watch with on this system");
    }
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("watch.txt"));
    // Reads the output file afresh at each call, so a record can be noticed while rtrctl is still
    // running. Both halves of the test use it.
    const auto shown = [&printed] {
        return testsupport::fileBytes(printed).value_or(QByteArray()).contains("\treceived\t");
    };
    FakeRouter router;
    testsupport::ProgramRun run;
    run.outputFile = printed;
    bool told = false;
    run.signalWhen = [&] {
        // The condition is asked again and again, but the greeting must go out once: exchange()
        // gives the old value and sets the new one in a single step. Until rtrctl has connected,
        // peer() is null.
        if (router.peer() && !std::exchange(told, true)) {
            router.peer()->write("Hello\r\n");
        }
        return shown();
    };
    // Sent once the greeting shows in the file. An interrupt is the normal way to end a watch,
    // hence the 0 below and not the 130 of an interrupted takes.
    run.signal = SIGINT;
    const Outcome outcome = testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM),
                                                    at(router, {QStringLiteral("watch")}), run);
    QCOMPARE(outcome.code, 0);
    const QByteArray lines = testsupport::fileBytes(printed).value_or(QByteArray());
    // The record has the text in escaped form, then each byte in hex without a leading zero: CR is
    // D and LF is A.
    QVERIFY2(lines.contains("\treceived\tHello\\r\\n\t48  65  6C  6C  6F  D  A  \n"),
             lines.constData());

    // Over a serial line that hangs up: the end is said, exit 1. The line is written to until a
    // line shows, since what comes before the port is opened is discarded.
    if (!testsupport::SerialPeer::kCanHangUp) {
        // A return and not a skip: the first half of the test has run and its result stands.
        return;
    }
    // The file still holds the record from the first half. If it stayed, shown() would be true at
    // once and the line would be hung up before anything was received.
    QFile::remove(printed);
    testsupport::SerialPeer line;
    QVERIFY2(line.isValid(), qPrintable(line.whyNot()));
    testsupport::ProgramRun hangUp;
    hangUp.outputFile = printed;
    hangUp.signalWhen = [&] {
        line.takeReceived();
        line.write("Hello\r\n");
        return shown();
    };
    hangUp.then = [&] { line.hangUp(); };
    const QString log = dir.filePath(QStringLiteral("session.log"));
    const Outcome serial =
        testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM),
                                {QStringLiteral("--serial-device"), line.deviceName(),
                                 QStringLiteral("--log"), log, QStringLiteral("watch")},
                                hangUp);
    // The far end ended this watch, not the user, so it is a failure and not a finished run.
    QCOMPARE(serial.code, 1);
    QVERIFY2(serial.error.contains(QStringLiteral("failed and was closed")),
             qPrintable(serial.error));
    QVERIFY(testsupport::fileBytes(log).value_or(QByteArray()).contains("\tport failed\t"));
}

// Makes an application object without a display. The sockets of the routers here need its event
// loop, which is why the variant without an application would not do.
QTEST_GUILESS_MAIN(TestRtrctl)
#include "tst_rtrctl.moc"
