// rtrctl as a script runs it: the real program against a router on 127.0.0.1 and the simulated
// router over its pseudo-terminal.
#include "files.h"
#include "linksupport.h"
#include "namesoracle.h"
#include "trywait.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using testsupport::FakeRouter;

namespace {

using Outcome = testsupport::ProgramOutcome;

// Runs the program to its end with the given standard input and hands back its exit code, output
// and error text.
Outcome runCtl(const QStringList &arguments, const QByteArray &input = {})
{
    return testsupport::runProgram(QStringLiteral(RTRCTL_PROGRAM), arguments, input);
}

// Puts the link option in front of the command, so that a row of test data needs to name only the
// command and its own options.
QStringList at(const FakeRouter &router, QStringList arguments)
{
    return QStringList{QStringLiteral("--port"), QString::number(router.port())} + arguments;
}

} // namespace

// Each test starts the program as a separate process and looks at it from outside: exit code,
// error text, files written and the commands that reached the router. The exit codes expected here
// are 0 for success, 1 for a link that cannot be opened, 2 for bad input and 3 when fewer names
// came back than were asked for.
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
};

void TestRtrctl::takeSendsThePanelsCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("sent");
    // The two numbers change places on the way: "take 5 10" is sent as 10,5. Levels 1, 2 and 3
    // become the letters V, A and B.
    QTest::newRow("levels 1 to 3 unless given")
        << QStringList{QStringLiteral("take"), QStringLiteral("5"), QStringLiteral("10")}
        << QByteArray(".SVAB10,5\r");
    // The letters go out in level order, not in the order typed: 8,1 gives V for level 1 and then
    // G for level 8.
    QTest::newRow("levels given") << QStringList{QStringLiteral("take"), QStringLiteral("1024"),
                                                 QStringLiteral("1"), QStringLiteral("--levels"),
                                                 QStringLiteral("8,1")}
                                  << QByteArray(".SVG1,1024\r");
}

void TestRtrctl::takeSendsThePanelsCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, sent);
    FakeRouter router;
    const Outcome outcome = runCtl(at(router, arguments));
    QCOMPARE(outcome.code, 0);
    // The program may exit before the router in this process has read the command, so the
    // comparison is tried again for a while.
    TRY_COMPARE(router.commands(), QByteArrayList{sent});
}

void TestRtrctl::takesFileSentInOrder()
{
    FakeRouter router;
    // A takes line has its numbers in the order in which they are sent, the reverse of the take
    // command. Levels are an optional third field, and spaces or tabs part the fields. The mix of
    // a "#" line, an empty line and CR LF ends must not disturb the reading.
    const QByteArray routes = "# the venue's evening set\r\n10 5\r\n\r\n11 6 1,2\r\n12\t7\t8\r\n";
    const Outcome outcome =
        runCtl(at(router, {QStringLiteral("takes"), QStringLiteral("-")}), routes);
    QCOMPARE(outcome.code, 0);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    TRY_COMPARE(router.commands(), (QByteArrayList{".SVAB10,5\r", ".SVA11,6\r", ".SG12,7\r"}));
    // A file with no take in it is done at once, having sent nothing.
    FakeRouter idle;
    const Outcome none = runCtl(at(idle, {QStringLiteral("takes"), QStringLiteral("-")}),
                                "# nothing tonight\r\n\r\n");
    QCOMPARE(none.code, 0);
    QVERIFY(idle.commands().isEmpty());
}

void TestRtrctl::badInputSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("said");
    const QString takes = QStringLiteral("takes");
    const QString stdinName = QStringLiteral("-");
    // The first two lines are good takes, yet they must not be sent either: the whole input is
    // checked before the link is opened.
    QTest::newRow("a bad line in the takes")
        << QStringList{takes, stdinName} << QByteArray("10 5\n11 6\n12 1025\n")
        << QStringLiteral("Line 3 of \"-\" is not a take: \"1025\" is not a number from 1 to 1024");
    QTest::newRow("a take with one number") << QStringList{takes, stdinName} << QByteArray("10\n")
                                            << QStringLiteral("Line 1 of \"-\" is not a take");
    // Level 1 is valid, but one bad level refuses the whole list; the message repeats the list as
    // typed.
    QTest::newRow("level 9") << QStringList{QStringLiteral("take"), QStringLiteral("1"),
                                            QStringLiteral("2"), QStringLiteral("--levels"),
                                            QStringLiteral("1,9")}
                             << QByteArray() << QStringLiteral("levels \"1,9\"");
    // The program still gets the port option from at(), so what is missing is only the command.
    QTest::newRow("no command") << QStringList{} << QByteArray()
                                << QStringLiteral("No command was given.");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("route")} << QByteArray()
                                     << QStringLiteral("\"route\" is not a command.");
    QTest::newRow("last below first")
        << QStringList{QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("9"),
                       QStringLiteral("3")}
        << QByteArray() << QStringLiteral("The last number (3) is below the first (9).");
    // The program receives a backslash followed by q, which is not an escape it accepts.
    QTest::newRow("a broken escape")
        << QStringList{QStringLiteral("send"), QStringLiteral(".RS1\\q")} << QByteArray()
        << QStringLiteral("cannot be sent");
    // The port option is added by at(), so together with the serial port this names two links.
    QTest::newRow("two links") << QStringList{QStringLiteral("--serial-port"), QStringLiteral("1"),
                                              QStringLiteral("watch")}
                               << QByteArray() << QStringLiteral("not both");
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
    // Mistakes in the arguments and mistakes in the data end with different words; either one is
    // accepted here.
    QVERIFY(outcome.error.contains(QStringLiteral("Usage: rtrctl")) ||
            outcome.error.contains(QStringLiteral("Nothing was sent.")));
    // No connection may exist, neither one already taken up by the router nor one still waiting in
    // its server.
    QVERIFY(!router.peer());
    QVERIFY(!router.server()->hasPendingConnections());
}

void TestRtrctl::namesAsThePanelWritesThem()
{
    FakeRouter router;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Source.txt"));
    const QString log = dir.filePath(QStringLiteral("session.log"));
    Outcome outcome = runCtl(at(router, {QStringLiteral("--log"), log, QStringLiteral("names"),
                                         QStringLiteral("sources"), QStringLiteral("3"),
                                         QStringLiteral("5"), QStringLiteral("--out"), file}));
    QCOMPARE(outcome.code, 0);
    // No retry is needed, as the router had to read a command before it could answer it.
    QCOMPARE(router.commands(), (QByteArrayList{".RS3\r", ".RS4\r", ".RS5\r"}));
    const QByteArray replies = "Source 3\r\nSource 4\r\nSource 5\r\n";
    // The expected file is made by the shared helper from the raw replies, so the LF after each
    // reply's carriage return is carried into the next line.
    QCOMPARE(testsupport::fileBytes(file), testsupport::namesFileOf(replies));
    // A missing log becomes empty bytes, so the checks below fail instead of reading an empty
    // optional.
    const QByteArray logged = testsupport::fileBytes(log).value_or(QByteArray());
    // Log fields are parted by tabs, and the carriage return is logged as a backslash and an r,
    // which keeps an entry on one line.
    QVERIFY(logged.contains("\tsent\t.RS3\\r\t"));
    QVERIFY(logged.contains("\tdownload ended\t3 names asked, 3 came back\n"));

    // Without a file: the names, one a line, as text lines end on the system.
    FakeRouter again;
    // The LF that follows a reply's carriage return leaves no trace in this output, unlike in the
    // file above.
    outcome = runCtl(at(again, {QStringLiteral("names"), QStringLiteral("destinations"),
                                QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(outcome.code, 0);
#if defined(Q_OS_WIN)
    QCOMPARE(outcome.out, QByteArray("Destination 1\r\nDestination 2\r\n"));
#else
    QCOMPARE(outcome.out, QByteArray("Destination 1\nDestination 2\n"));
#endif
}

void TestRtrctl::fewerNamesThanAsked()
{
    // Only the second request is answered; empty bytes stand for a router that stays silent. The
    // program must go on past number 1 and finish without number 3.
    FakeRouter router([](const QByteArray &command) {
        return command == ".RS2\r" ? QByteArray("Two\r") : QByteArray();
    });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Source.txt"));
    const Outcome outcome =
        runCtl(at(router, {QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                           QStringLiteral("3"), QStringLiteral("--out"), file}));
    // A code of its own lets a script tell a short list from a failed link, although the file was
    // written.
    QCOMPARE(outcome.code, 3);
    QVERIFY2(outcome.error.contains(QStringLiteral("asked for 3 names and 1 came back")),
             qPrintable(outcome.error));
    QCOMPARE(testsupport::fileBytes(file), QByteArray("Two\r\n"));
}

void TestRtrctl::linkFailures()
{
    quint16 closedPort = 0;
    {
        // The port comes from a router that is gone at the end of this block, so nothing listens
        // there when the program connects.
        FakeRouter gone;
        closedPort = gone.port();
    }
    Outcome outcome = runCtl({QStringLiteral("--port"), QString::number(closedPort),
                              QStringLiteral("take"), QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(outcome.code, 1);
    // The message has to name the link that was tried, so that a wrong port can be seen from it.
    QVERIFY2(outcome.error.contains(QStringLiteral("tcp 127.0.0.1:%1").arg(closedPort)),
             qPrintable(outcome.error));

    QTemporaryDir dir;
    // The directory is new and empty, so no device can exist at this path.
    const QString missing = dir.filePath(QStringLiteral("ttyMissing"));
    outcome = runCtl({QStringLiteral("--serial-device"), missing, QStringLiteral("take"),
                      QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(outcome.code, 1);
    QVERIFY2(outcome.error.contains(missing), qPrintable(outcome.error));
}

void TestRtrctl::namesOverASerialLine()
{
#if defined(Q_OS_WIN)
    // QSKIP leaves the test at this point, so the simulator is not started on Windows.
    QSKIP("the simulator makes no pseudo-terminal on Windows");
#endif
    testsupport::SimulatorProcess sim(QStringLiteral(RTRSIM_PROGRAM));
    // Port 0 lets the system choose a free TCP port; the test itself talks through the
    // pseudo-terminal.
    QVERIFY(sim.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pty")}));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Destination.txt"));
    // Called without at(), because a port option beside the serial device would name two links.
    const Outcome outcome =
        runCtl({QStringLiteral("--serial-device"), sim.pty(), QStringLiteral("names"),
                QStringLiteral("destinations"), QStringLiteral("7"), QStringLiteral("8"),
                QStringLiteral("--out"), file});
    QCOMPARE(outcome.code, 0);
    QCOMPARE(testsupport::fileBytes(file), testsupport::namesFileOf("Monitor 7\r\nMonitor 8\r\n"));
}

// The router in this process needs an application object with an event loop for its sockets, but
// no display.
QTEST_GUILESS_MAIN(TestRtrctl)
#include "tst_rtrctl.moc"
