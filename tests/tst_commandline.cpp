// The panel's command line: its parser and the folder rule on the links library, and the real
// program for what it answers before and after the toolkit starts.
#include "core/version.h"
#include "files.h"
#include "links/commandline.h"
#include "trywait.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void goodValues();
    void endsAtOnce_data();
    void endsAtOnce();
    void toolkitTakesItsOwnOptions();
    void logThatCannotBeOpened();
    void folderNamedInAnyScript();
    void whereFilesGo();
    void readOnlyProgramFolder();
    void runsOnToItsWindow();
};

void TestCommandLine::goodValues()
{
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("new/names"));
    const auto parsed = parseCommandLine({QStringLiteral("rtrpanel"), QStringLiteral("--host"),
                                          QStringLiteral("router.local"), QStringLiteral("--port"),
                                          QStringLiteral("5023"), QStringLiteral("--serial-port"),
                                          QStringLiteral("72"), QStringLiteral("--files"), files});
    const auto *line = std::get_if<CommandLine>(&parsed);
    QVERIFY(line);
    QCOMPARE(line->host, QStringLiteral("router.local"));
    QCOMPARE(line->port, quint16(5023));
    QCOMPARE(line->serialPort, 72);
    QCOMPARE(line->filesFolder, files);
    // Reading the command line makes nothing (a later bad value would leave the folder behind);
    // the folder is made once all of it has been read.
    QVERIFY(!QDir(files).exists());
    QCOMPARE(makeFilesFolder(*line), QString());
    QVERIFY(QDir(files).exists());

    // --help is answered before the toolkit takes its options, and does not list them.
    const auto help = helpOrVersion({QStringLiteral("rtrpanel"), QStringLiteral("-platform"),
                                     QStringLiteral("offscreen"), QStringLiteral("-visual"),
                                     QStringLiteral("24"), QStringLiteral("--help")});
    QVERIFY(help);
    QCOMPARE(help->code, 0);
    QVERIFY(!help->text.contains(QStringLiteral("platform")));
    QVERIFY(!helpOrVersion({QStringLiteral("rtrpanel"), QStringLiteral("-reverse")}));
    QVERIFY(asksForStyle({QStringLiteral("rtrpanel"), QStringLiteral("-style=fusion")}));
    QVERIFY(asksForStyle(
        {QStringLiteral("rtrpanel"), QStringLiteral("-style"), QStringLiteral("fusion")}));
    QVERIFY(!asksForStyle({QStringLiteral("rtrpanel"), QStringLiteral("--styles")}));

    const auto none = parseCommandLine({QStringLiteral("rtrpanel")});
    QVERIFY(std::get_if<CommandLine>(&none));
    QVERIFY(!std::get<CommandLine>(none).port);
}

void TestCommandLine::endsAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("Usage: rtrpanel");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("rtrpanel %1").arg(QLatin1String(kVersionText));
    QTest::newRow("port 0") << QStringList{QStringLiteral("--port"), QStringLiteral("0")} << 2
                            << QStringLiteral("--port takes a whole number from 1 to 65535");
    QTest::newRow("port not a number")
        << QStringList{QStringLiteral("--port"), QStringLiteral("23x")} << 2
        << QStringLiteral("not \"23x\"");
    QTest::newRow("port beyond 16 bits")
        << QStringList{QStringLiteral("--port"), QStringLiteral("65536")} << 2
        << QStringLiteral("--port");
    QTest::newRow("serial port 73")
        << QStringList{QStringLiteral("--serial-port"), QStringLiteral("73")} << 2
        << QStringLiteral("--serial-port takes a whole number from 1 to 72");
    QTest::newRow("host with a space")
        << QStringList{QStringLiteral("--host"), QStringLiteral("my router")} << 2
        << QStringLiteral("--host");
    // Under the test program itself: a plain file on every system.
    QTest::newRow("files under a file")
        << QStringList{QStringLiteral("--files"),
                       QCoreApplication::applicationFilePath() + QStringLiteral("/names")}
        << 2 << QStringLiteral("--files");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << 2 << QStringLiteral("Unknown option 'bogus'.");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("extra")} << 2
                                    << QStringLiteral("Unexpected argument \"extra\".");
}

void TestCommandLine::endsAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, says);
    const auto parsed = parseCommandLine(QStringList{QStringLiteral("rtrpanel")} + arguments);
    const auto *exit = std::get_if<CommandLineExit>(&parsed);
    QVERIFY(exit);
    QCOMPARE(exit->code, code);
    QVERIFY2(exit->text.contains(says), qPrintable(exit->text));
    if (code != 0) {
        QVERIFY2(!exit->text.trimmed().contains(u'\n'), "one sentence");
    }
}

void TestCommandLine::toolkitTakesItsOwnOptions()
{
    // Regression: Qt's options were listed by hand, and -testability (and X11's -visual) were
    // refused as unknown. The panel reads what the toolkit leaves: its options pass, the panel's
    // are read. (-visual belongs to the X11 platform, which takes it; offscreen has none.)
    QProcess panel;
    panel.start(
        QStringLiteral(RTRPANEL_PROGRAM),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-testability"),
         QStringLiteral("-reverse"), QStringLiteral("-qwindowtitle"), QStringLiteral("Router"),
         QStringLiteral("-style=fusion"), QStringLiteral("--port"), QStringLiteral("99999")});
    QVERIFY(panel.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(panel.readAllStandardError());
    QCOMPARE(panel.exitCode(), 2);
    QVERIFY2(said.contains(QStringLiteral("--port takes a whole number from 1 to 65535, not "
                                          "\"99999\".")),
             qPrintable(said));
}

void TestCommandLine::logThatCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no such folder/session.log"));
    QProcess panel;
    panel.start(
        QStringLiteral(RTRPANEL_PROGRAM),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--log"), path});
    QVERIFY(panel.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(panel.readAllStandardError());
    QCOMPARE(panel.exitCode(), 2);
    // The toolkit may warn first; the panel's own word is one line.
    QCOMPARE(said.trimmed().split(u'\n').constLast(),
             QStringLiteral("The session log \"%1\" cannot be opened: %2.")
                 .arg(path, testsupport::noSuchFolderReason()));
}

void TestCommandLine::folderNamedInAnyScript()
{
    // Regression: on Windows the arguments were read through the 8-bit code page, and the
    // message said "??" for what that page lacks.
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("Namen \u63A7\u5236 B\u00FCro/new"));
    const QString log = dir.filePath(QStringLiteral("\u63A7\u5236 missing/session.log"));
    QProcess panel;
    panel.start(QStringLiteral(RTRPANEL_PROGRAM),
                {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                 QStringLiteral("--files"), files, QStringLiteral("--log"), log});
    QVERIFY(panel.waitForFinished(30000));
    QCOMPARE(panel.exitCode(), 2);
    QVERIFY(QDir(files).exists()); // made under its whole name
    const QString said = QString::fromUtf8(panel.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("\"%1\"").arg(log)), qPrintable(said));
}

void TestCommandLine::whereFilesGo()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("portable"));
    const QString installed = dir.filePath(QStringLiteral("usr/bin"));
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    // A folder inside an install folder is installed too (Program Files\RouterPanel); one
    // whose name only starts like it is not.
    const QString inside = installed + QStringLiteral("/RouterPanel");
    const QString lookalike = installed + QStringLiteral("2");
    QVERIFY(QDir().mkpath(program) && QDir().mkpath(inside) && QDir().mkpath(lookalike));
    const QString fallback = QDir(documents).filePath(QStringLiteral("Router Panel"));
    const CommandLine plain;
    CommandLine given;
    given.filesFolder = dir.filePath(QStringLiteral("given"));

    // A folder of its own that it can write: beside the program, where a portable copy keeps
    // its files.
    QCOMPARE(filesFolderFor(plain, program, {installed}, documents), program);
    // Where it was installed (even when that can be written, as by root): the documents.
    QCOMPARE(filesFolderFor(plain, installed, {installed}, documents), fallback);
    QCOMPARE(filesFolderFor(plain, installed + QStringLiteral("/../bin"), {installed}, documents),
             fallback);
    QCOMPARE(filesFolderFor(plain, inside, {installed}, documents), fallback);
    QCOMPARE(filesFolderFor(plain, lookalike, {installed}, documents), lookalike);
    // An installed copy elsewhere (a per-user install kept the names in its program folder).
    const QString personal = dir.filePath(QStringLiteral("AppData/Local/Programs/Router Panel"));
    QVERIFY(QDir().mkpath(personal));
    QVERIFY(testsupport::writeFile(QDir(personal).filePath(QLatin1String(kInstalledCopyMarker)),
                                   "installed\n"));
    QCOMPARE(filesFolderFor(plain, personal, {installed}, documents), fallback);
    // --files wins over both.
    QCOMPARE(filesFolderFor(given, program, {installed}, documents), given.filesFolder);
    QCOMPARE(filesFolderFor(given, installed, {installed}, documents), given.filesFolder);
    // The fallback is made when a file is first written, not before.
    QVERIFY(!QDir(fallback).exists());
    // The folders an installed panel runs from: the package's bin folder here, Program Files on
    // Windows. Without them an installed panel run as root wrote its files into /usr/bin.
#if defined(Q_OS_WIN)
    QVERIFY(installFolders().contains(
        QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles"))));
#else
    QVERIFY(installFolders().contains(QStringLiteral("/usr/bin")));
#endif
}

void TestCommandLine::readOnlyProgramFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program"))));
    TestDisk readOnly(dir.filePath(QStringLiteral("program")), TestDisk::Kind::ReadOnly);
    if (!readOnly.isReady()) {
        QSKIP(qPrintable(readOnly.whyNot()));
    }
    const QString program = readOnly.path();
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    const QString folder = filesFolderFor(CommandLine{}, program, {}, documents);
    QCOMPARE(folder, QDir(documents).filePath(QStringLiteral("Router Panel")));

    QVERIFY(QDir(program).isEmpty());
}

void TestCommandLine::runsOnToItsWindow()
{
    // Its files folder left to the rule, the program goes on to its window (the rule's box for a
    // folder it cannot name stops a start): the log it was given says it runs.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("session.log"));
    QProcess panel;
    panel.start(
        QStringLiteral(RTRPANEL_PROGRAM),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--log"), log});
    const auto stop = qScopeGuard([&panel] {
        panel.kill();
        panel.waitForFinished();
    });
    QVERIFY(panel.waitForStarted());
    TRY_VERIFY_WITH_TIMEOUT(
        testsupport::fileBytes(log).value_or(QByteArray()).contains("\tlog opened\t"), 30000);
    QCOMPARE(panel.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
