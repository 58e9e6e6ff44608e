// The panel's window against the simulated router running as a separate program, over TCP and
// over a pseudo-terminal.
#include "app/frmrtr.h"
#include "core/commands.h"
#include "core/hexdump.h"
#include "core/sessionlog.h"
#include "links/portnames.h"
#include "namesoracle.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

namespace {

// Builds the bytes a names file should hold from the names the router sends. For {"A", "B"} the
// result is "A\r\n\nB\r\n"; an empty list gives an empty array.
QByteArray expectedNamesFile(const QByteArrayList &names)
{
    // Replies end with CR LF, so every line after the first starts with the line feed.
    QByteArray file;
    for (qsizetype n = 0; n < names.size(); ++n) {
        // The parentheses matter: + binds tighter than ?:, so without them every name after the
        // first would add a bare line feed and lose its text.
        file += (n > 0 ? "\n" : "") + names[n] + "\r\n";
    }
    return file;
}

} // namespace

// Each test gets a window and a simulator object of its own from init(). A test hands its
// arguments to startSimulator(), which also brings up the link, then works the window's controls
// and compares labels, the simulator's output and the files on disk. Slots ending in _data supply
// the rows for the test they are named after.
class TestEndToEnd : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void takeReachesRouter_data();
    void takeReachesRouter();
    void downloadsWriteRouterNames_data();
    void downloadsWriteRouterNames();
    void routerClosesMidDownload();
    void silentOrLateRouter_data();
    void silentOrLateRouter();
    void unaskedRawTrafficShownLiterally();
    void sessionLogReplaysADownload();

private:
    // Returns a bool because a failed QVERIFY by default leaves just the function it stands in;
    // this way the calling test itself can stop.
    bool startSimulator(const QStringList &arguments, bool serial);
    void download(const char *button, QTimer *ticks);

    std::unique_ptr<SimulatorProcess> m_sim;
};

void TestEndToEnd::init()
{
    // Only the object is made here. The program runs once startSimulator() has the test's
    // arguments.
    m_sim = std::make_unique<SimulatorProcess>(QStringLiteral(RTRSIM_PROGRAM));
    openWindow();
}

void TestEndToEnd::cleanup()
{
    // The window goes before the simulator it talks to, so it is not left facing a router that has
    // vanished.
    closeWindow();
    m_sim.reset();
}

bool TestEndToEnd::startSimulator(const QStringList &arguments, bool serial)
{
    QStringList all = arguments;
    if (serial) {
        all << QStringLiteral("--pty");
    }
    if (!m_sim->start(all)) {
        return false;
    }
    return serial ? openPanelPort(*m_window, m_sim->pty())
                  : connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_sim->port());
}

void TestEndToEnd::download(const char *button, QTimer *ticks)
{
    QVERIFY(click(button));
    QVERIFY(ticks->isActive());
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);
}

void TestEndToEnd::takeReachesRouter_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("tcp") << false;
    QTest::newRow("serial") << true;
}

void TestEndToEnd::takeReachesRouter()
{
    QFETCH(bool, serial);
    QVERIFY(startSimulator({}, serial));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    pick("cmbSRC", 4);
    pick("cmbDES", 9);
    QVERIFY(click("cmdTake"));
    for (const char *level : {"V", "A", "B"}) {
        const QString line =
            QStringLiteral("crosspoint %1: destination 10 <- source 5").arg(QLatin1String(level));
        TRY_VERIFY2(m_sim->output().contains(line), qPrintable(m_sim->output()));
    }
    QVERIFY(!m_sim->output().contains(QStringLiteral("crosspoint C")));
    if (!serial) {
        TRY_COMPARE(get<QLabel>("lblRX")->text(), QStringLiteral("OK 10,5 VAB\r\n"));
    }
}

// The fault rows cut replies at awkward places: "Studio B\r\n" in threes is "Stu", "dio", " B\r",
// "\n", which parts the carriage return from its line feed. The expected files are the same for
// all rows.
void TestEndToEnd::downloadsWriteRouterNames_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("tcp, whole replies") << false << QStringList();
    QTest::newRow("tcp, replies in 3-byte pieces")
        << false
        << QStringList{QStringLiteral("--chunk"), QStringLiteral("3"),
                       QStringLiteral("--chunk-pause"), QStringLiteral("5")};
    QTest::newRow("serial, whole replies") << true << QStringList();
    QTest::newRow("serial, replies in 2-byte pieces")
        << true
        << QStringList{QStringLiteral("--chunk"), QStringLiteral("2"),
                       QStringLiteral("--chunk-pause"), QStringLiteral("3")};
}

void TestEndToEnd::downloadsWriteRouterNames()
{
    QFETCH(bool, serial);
    QFETCH(QStringList, faults);
    const QString names = m_dir->filePath(QStringLiteral("names.txt"));
    QFile file(names);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Studio A\nStudio B\n<b>Bold</b>\nCaf\xe9 4\n");
    file.close();
    QVERIFY(startSimulator(faults + QStringList{QStringLiteral("--sources"), names}, serial));
    TRY_VERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());

    pick("cmbSrcStart", 1);
    pick("cmbSrcEnd", 3);
    CHECKED(download("cmdSrcDownload", m_window->internals().sourceTimer));
    QCOMPARE(fileBytes(m_window->panelState().sourceFile),
             expectedNamesFile({"Studio B", "<b>Bold</b>", "Caf\xe9 4"}));

    TRY_VERIFY(get<QWidget>("cmdDesDownload")->isEnabled());
    pick("cmbDesStart", 31);
    pick("cmbDesEnd", 33);
    CHECKED(download("cmdDesDownload", m_window->internals().destinationTimer));
    QCOMPARE(fileBytes(m_window->panelState().destinationFile),
             expectedNamesFile({"Monitor 32", "Record 1", "Record 2"}));

    // rtrctl, once the panel has let go of the line, writes the same bytes from the same router.
    const std::optional<QByteArray> panelFile = fileBytes(m_window->panelState().sourceFile);
    closeMessageBoxes();
    m_window.reset();
    const QStringList link =
        serial ? QStringList{QStringLiteral("--serial-device"), m_sim->pty()}
               : QStringList{QStringLiteral("--port"), QString::number(m_sim->port())};
    const QString ctlFile = m_dir->filePath(QStringLiteral("rtrctl/Source.txt"));
    const testsupport::ProgramOutcome ctl = testsupport::runProgram(
        QStringLiteral(RTRCTL_PROGRAM),
        link + QStringList{QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("2"),
                           QStringLiteral("4"), QStringLiteral("--out"), ctlFile});
    QVERIFY2(ctl.code == 0, qPrintable(ctl.error));
    QCOMPARE(fileBytes(ctlFile), panelFile);
}

void TestEndToEnd::routerClosesMidDownload()
{
    QVERIFY(startSimulator({QStringLiteral("--close-after"), QStringLiteral("3")}, false));
    TRY_VERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());
    pick("cmbSrcEnd", 7);
    QVERIFY(click("cmdSrcDownload"));
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Peer is closing the connection"));
    TRY_VERIFY(!get<QWidget>("frameDownload")->isEnabled());
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);

    const QList<QMessageBox *> boxes = openMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->text().contains(QStringLiteral("could not send")));
    QCOMPARE(fileBytes(m_window->panelState().sourceFile),
             expectedNamesFile({"Camera 1", "Camera 2", "Camera 3"}));
    QCOMPARE(get<QLabel>("lblTX")->text(), QStringLiteral(".RS3\r"));
}

void TestEndToEnd::silentOrLateRouter_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QByteArray>("file"); // the file from before; empty: none
    QTest::addColumn<QString>("said");
    QTest::newRow("silent: no file") << QStringList{QStringLiteral("--silent")} << QByteArray()
                                     << QStringLiteral("No file was written.");
    // Regression: the start deleted the names on disk, and a silent router left none at all.
    QTest::newRow("silent: the old names kept")
        << QStringList{QStringLiteral("--silent")} << QByteArray("Old 1\r\nOld 2\r\n")
        << QStringLiteral("No file was written: the file at %1 is the one from before this "
                          "download, kept as it was.");
    // Replies a second late come after the finishing tick: not in the file, but in the buffer.
    QTest::newRow("late: replies after the run")
        << QStringList{QStringLiteral("--delay"), QStringLiteral("1000")} << QByteArray()
        << QStringLiteral("No file was written.");
}

void TestEndToEnd::silentOrLateRouter()
{
    QFETCH(QStringList, faults);
    QFETCH(QByteArray, file);
    QFETCH(QString, said);
    const QString path = m_window->panelState().sourceFile;
    QVERIFY(file.isEmpty() || writeFile(path, file));
    QVERIFY(startSimulator(faults, false));
    TRY_VERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());
    pick("cmbSrcEnd", 2);
    CHECKED(download("cmdSrcDownload", m_window->internals().sourceTimer));
    const std::optional<QByteArray> written = fileBytes(m_window->panelState().sourceFile);
    QCOMPARE(written.value_or(QByteArray()), file);
    QCOMPARE(written.has_value(), !file.isEmpty());
    // The run ended short, and says so once without holding up the window.
    const QStringList told = closeMessageBoxes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("asked for 3 names and 0 came back")) &&
                 told.first().contains(said.contains(u'%') ? said.arg(path) : said),
             qPrintable(told.first()));
    QCOMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Connected"));
    if (faults.contains(QStringLiteral("--delay"))) {
        TRY_COMPARE(heldBytes(m_window->panelState().receiveBuffer),
                    QByteArray("Camera 1\r\nCamera 2\r\nCamera 3\r\n"));
    }
}

void TestEndToEnd::unaskedRawTrafficShownLiterally()
{
    // "<b>x</b>", NUL, 0xFF, CR LF, repeated.
    const QByteArray pattern = QByteArray::fromHex("3C623E783C2F623E00FF0D0A");
    // The rate is in bytes per second: 240 with 12-byte pieces makes 20 pieces a second.
    QVERIFY(startSimulator({QStringLiteral("--noise-rate"), QStringLiteral("240"),
                            QStringLiteral("--noise-chunk"), QString::number(pattern.size()),
                            QStringLiteral("--noise-data"), QString::fromLatin1(pattern.toHex())},
                           false));
    auto *text = get<QLabel>("lblRX");
    auto *hex = get<QLabel>("lblRXHex");
    TRY_VERIFY(!text->text().isEmpty());
    // A read may hold more than one piece: the labels show whole repeats of it.
    const QString shown = QString::fromLatin1(pattern);
    // The dump does not pad: 00 shows as "0" and 0D as "D", each value followed by two spaces.
    const QString dumped = QStringLiteral("3C  62  3E  78  3C  2F  62  3E  0  FF  D  A  ");
    // Latin-1 gives one character per byte, so 24 characters mean two repeats. A remainder has to
    // be ruled out first, because the divisions below would round it away. No events run between
    // these checks, so the labels cannot change under them.
    QVERIFY(text->text().size() % shown.size() == 0);
    QCOMPARE(text->text(), shown.repeated(text->text().size() / shown.size()));
    QCOMPARE(hex->text(), dumped.repeated(text->text().size() / shown.size()));
    // With QLabel's default format the tags could be taken as rich text and vanish from view.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QVERIFY(heldBytes(m_window->panelState().receiveBuffer).startsWith(pattern));
}

void TestEndToEnd::sessionLogReplaysADownload()
{
    // A take and a download logged, then the download played back from the log by the simulator:
    // the same names file, byte for byte, though the simulator's own names differ.
    const QString names = m_dir->filePath(QStringLiteral("names.txt"));
    QVERIFY(writeFile(names, "Studio A\nStudio\tB\n<b>Bold</b>\nCaf\xe9 4\n"));
    const QString logPath = m_dir->filePath(QStringLiteral("session.log"));
    QString why;
    std::unique_ptr<SessionLog> log = SessionLog::open(logPath, &why);
    QVERIFY2(log, qPrintable(why));
    m_window->setSessionLog(log.get());
    QVERIFY(
        startSimulator({QStringLiteral("--sources"), names, QStringLiteral("--chunk"),
                        QStringLiteral("3"), QStringLiteral("--chunk-pause"), QStringLiteral("2")},
                       false));
    TRY_VERIFY(get<QWidget>("cmdTake")->isEnabled());
    QVERIFY(click("cmdTake"));
    // The whole reply, before the download takes what comes.
    TRY_VERIFY(get<QLabel>("lblRX")->text().endsWith(QStringLiteral("\r\n")));
    pick("cmbSrcEnd", 3);
    CHECKED(download("cmdSrcDownload", m_window->internals().sourceTimer));
    const std::optional<QByteArray> recorded = fileBytes(m_window->panelState().sourceFile);
    QCOMPARE(recorded, expectedNamesFile({"Studio A", "Studio\tB", "<b>Bold</b>", "Caf\xe9 4"}));
    QVERIFY(click("cmdClose"));
    m_window->setSessionLog(nullptr);
    log.reset();

    const QByteArray text = *fileBytes(logPath);
    const QString link = QStringLiteral("tcp 127.0.0.1:%1").arg(m_sim->port());
    const QByteArray take = takeCommand({true, true, true}, 1, 1);
    for (const QByteArray &wanted :
         QByteArrayList{"\tconnecting\n", "\tconnected\n",
                        "\tsent\t" + escapedLogText(take) + '\t' + hexDump(take) + '\n',
                        QByteArray("\tdownload started\tsource names from 0001 to 0004\n"),
                        QByteArray("\tdownload ended\t4 names asked, 4 came back\n"),
                        "\tfile written\t" + m_window->panelState().sourceFile.toUtf8() + '\n',
                        QByteArray("\tclosed\tby the operator\n")}) {
        QVERIFY2(text.contains(link.toUtf8() + wanted), wanted.constData());
    }

    // The same download against the log.
    m_sim = std::make_unique<SimulatorProcess>(QStringLiteral(RTRSIM_PROGRAM));
    QVERIFY(QFile::remove(m_window->panelState().sourceFile));
    QVERIFY(startSimulator({QStringLiteral("--replay"), logPath}, false));
    TRY_VERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());
    CHECKED(download("cmdSrcDownload", m_window->internals().sourceTimer));
    QCOMPARE(fileBytes(m_window->panelState().sourceFile), recorded);
    QVERIFY2(m_sim->output().contains(QStringLiteral("replay: answered")),
             qPrintable(m_sim->output()));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
