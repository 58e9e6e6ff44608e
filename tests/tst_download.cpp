#include "app/frmrtr.h"
#include "core/filewriter.h"
#include "core/sessionlog.h"
#include "namesoracle.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

class TestDownload : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void sourceNamesOverTcp();
    void destinationNamesOverTcp();
    void endBeforeStartSendsNothing();
    void noCarriageReturnNoFile();
    void shortRunNamesItsFile();
    void linkPlantedDuringRun();
    void unwritableFolder();
    void linkDownDuringRun();
    void takeWhileStorageStalls();
    void folderAtTheFilePath();
    void heldFileWrittenWhenLetGo();
    void closeWhileTheFileIsWritten();
    void closeWaitsForHeldNames();
    void oneDownloadAtATime();
    void closeDuringADownloadAsks_data();
    void closeDuringADownloadAsks();

private:
    void connectToRouter();
    void runDownload(const char *button, QTimer *ticks);

    std::unique_ptr<FakeRouter> m_router;
};

void TestDownload::init()
{
    m_router = std::make_unique<FakeRouter>();
    openWindow();
}

void TestDownload::cleanup()
{
    closeWindow();
    m_router.reset();
}

void TestDownload::connectToRouter()
{
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
}

void TestDownload::runDownload(const char *button, QTimer *ticks)
{
    QVERIFY(click(button));
    QVERIFY(ticks->isActive());
    QVERIFY(!get<QWidget>("cmdSrcDownload")->isEnabled());
    QVERIFY(!get<QWidget>("cmdDesDownload")->isEnabled());
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);
}

void TestDownload::sourceNamesOverTcp()
{
    CHECKED(connectToRouter());
    const QString file = m_window->panelState().sourceFile;
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();

    get<QLabel>("lblRX")->setText(QStringLiteral("old"));
    pick("cmbSrcStart", 0);
    pick("cmbSrcEnd", 2);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    QCOMPARE(m_router->commands(), (QByteArrayList{".RS1\r", ".RS2\r", ".RS3\r"}));
    // The router ends its replies with CR LF: later lines keep the line feed at their start.
    QCOMPARE(fileBytes(file), QByteArray("Source 1\r\n\nSource 2\r\n\nSource 3\r\n"));
    QCOMPARE(get<QLabel>("lblTX")->text(), QStringLiteral(".RS3\r"));
    QVERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());
    QVERIFY(get<QWidget>("cmdDesDownload")->isEnabled());
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestDownload::destinationNamesOverTcp()
{
    CHECKED(connectToRouter());
    pick("cmbDesStart", 1022);
    pick("cmbDesEnd", 1023);
    CHECKED(runDownload("cmdDesDownload", m_window->internals().destinationTimer));
    QCOMPARE(m_router->commands(), (QByteArrayList{".RD1023\r", ".RD1024\r"}));
    QCOMPARE(fileBytes(m_window->panelState().destinationFile),
             QByteArray("Destination 1023\r\n\nDestination 1024\r\n"));
    QVERIFY(!fileBytes(m_window->panelState().sourceFile));
}

void TestDownload::endBeforeStartSendsNothing()
{
    CHECKED(connectToRouter());
    QFile old(m_window->panelState().sourceFile);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("Old 1\r\n");
    old.close();
    pick("cmbSrcStart", 5);
    pick("cmbSrcEnd", 2);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    QVERIFY(m_router->commands().isEmpty());
    // Regression: the start deleted the names already on disk, and nothing came to replace them.
    QCOMPARE(fileBytes(m_window->panelState().sourceFile), QByteArray("Old 1\r\n"));
}

void TestDownload::noCarriageReturnNoFile()
{
    m_router =
        std::make_unique<FakeRouter>([](const QByteArray &) { return QByteArray("name\n"); });
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 1);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    QCOMPARE(m_router->commands().size(), 2);
    QCOMPARE(heldBytes(m_window->panelState().receiveBuffer), QByteArray("name\nname\n"));
    QVERIFY(!fileBytes(m_window->panelState().sourceFile));
    // A run that got fewer lines than it asked for used to end in silence.
    const QStringList told = closeMessageBoxes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("asked for 2 names and 0 came back")) &&
                 told.first().contains(QStringLiteral("No file was written.")),
             qPrintable(told.first()));
}

void TestDownload::shortRunNamesItsFile()
{
    // The router answers the first request only.
    m_router = std::make_unique<FakeRouter>([](const QByteArray &command) {
        return command == ".RS1\r" ? QByteArray("Source 1\r\n") : QByteArray();
    });
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 2);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    QCOMPARE(fileBytes(m_window->panelState().sourceFile), QByteArray("Source 1\r\n"));
    const QStringList told = closeMessageBoxes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("asked for 3 names and 1 came back")) &&
                 told.first().contains(m_window->panelState().sourceFile),
             qPrintable(told.first()));
}

void TestDownload::linkPlantedDuringRun()
{
    // A link put at the names file's path while the run goes: the finish replaces the link and
    // leaves what it points to alone.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(target, "keep me"));
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 1);
    QVERIFY(click("cmdSrcDownload"));
    QVERIFY(QFile::link(target, m_window->panelState().sourceFile));
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);
    QCOMPARE(fileBytes(target), QByteArray("keep me"));
    QVERIFY(!QFileInfo(m_window->panelState().sourceFile).isSymLink());
    QCOMPARE(fileBytes(m_window->panelState().sourceFile),
             QByteArray("Source 1\r\n\nSource 2\r\n"));
}

void TestDownload::unwritableFolder()
{
    // A folder that cannot be created (its parent is a file) cannot be written, even by root.
    const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    openWindow(blocker + QStringLiteral("/panel"));
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 1);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));

    const QList<QMessageBox *> boxes = openMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Error"));
    QVERIFY2(boxes.first()->text().contains(m_window->panelState().sourceFile),
             qPrintable(boxes.first()->text()));
    QVERIFY(get<QWidget>("cmdSrcDownload")->isEnabled());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() == 1);
}

void TestDownload::linkDownDuringRun()
{
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 5);
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY(m_router->commands().size() >= 2);
    m_router->peer()->disconnectFromHost();
    TRY_COMPARE(get<QLabel>("lblStat")->text(), QStringLiteral("Peer is closing the connection"));
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);

    // The run finished as it began: the names that came are in the file, the rest are missing,
    // and the operator was told once in one box (and once more there if a request that went out
    // before the close got no answer).
    const QStringList told = closeMessageBoxes();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().count(QStringLiteral("could not send")), 1);
    QVERIFY(told.first().count(QStringLiteral("came back")) <= 1);
    const std::optional<QByteArray> names = fileBytes(m_window->panelState().sourceFile);
    QVERIFY(names);
    QVERIFY(names->startsWith("Source 1\r\n\nSource 2\r\n"));
    QVERIFY(m_router->commands().size() < 6);
}

void TestDownload::takeWhileStorageStalls()
{
    // Regression: the names file was synced on the window's thread, so a take clicked while the
    // disk stalled reached the router only once the disk answered.
    holdStorage();
    const auto restore = qScopeGuard([] { releaseStorage(); });
    CHECKED(connectToRouter());
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY_WITH_TIMEOUT(!m_window->internals().sourceTimer->isActive(), 10000);
    QVERIFY(m_window->internals().sourceWriter->busy());
    QVERIFY(click("cmdTake"));
    TRY_VERIFY(m_router->commands().contains(".SVAB1,1\r"));
    // The take went out while the file still waited on the disk.
    QVERIFY(!fileBytes(m_window->panelState().sourceFile));
    releaseStorage();
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);
    QCOMPARE(fileBytes(m_window->panelState().sourceFile), QByteArray("Source 1\r\n"));
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestDownload::folderAtTheFilePath()
{
    // Regression: a folder in the names file's place was called the file from before.
    QVERIFY(QDir().mkpath(m_window->panelState().sourceFile));
    WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    CHECKED(connectToRouter());
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    const QStringList told = closeMessageBoxes();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("A folder stands at that path.")) &&
                 !told.first().contains(QStringLiteral("file at that path")),
             qPrintable(told.first()));
    // What the box told is in the log too.
    QVERIFY(log.taken().contains("\tmessage\t" + told.first().toUtf8() + '\n'));
}

void TestDownload::heldFileWrittenWhenLetGo()
{
    // Regression: a download whose file another program held open, as a spreadsheet does, was
    // thrown away.
    const QString file = m_window->panelState().sourceFile;
    QVERIFY(writeFile(file, "Old 1\r\n"));
    auto held = std::make_unique<HeldFile>(file);
    if (!held->isHeld()) {
        QSKIP(qPrintable(held->whyNot()));
    }
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 1);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    const QString waiting = QStringLiteral("The names file \"%1\" is open in another program: the "
                                           "new names are kept and will be written to it as soon "
                                           "as that program lets it go.")
                                .arg(file);
    QCOMPARE(closeMessageBoxes(), QStringList{waiting});
    held.reset();
    const QByteArray names("Source 1\r\n\nSource 2\r\n");
    // The worker's next try puts it in place: under Wine with every core busy, seconds after.
    TRY_COMPARE_WITH_TIMEOUT(fileBytes(file), std::optional<QByteArray>(names), 30000);
    QVERIFY(openMessageBoxes().isEmpty());

    // Held again by the next download's end, and the panel is asked to close. Regression: the
    // waiting names were removed. The operator is asked first; a close that goes ahead keeps the
    // names beside the file and says where before the window goes.
    held = std::make_unique<HeldFile>(file);
    QVERIFY(held->isHeld());
    pick("cmbSrcStart", 2);
    pick("cmbSrcEnd", 2);
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    QCOMPARE(closeMessageBoxes(), QStringList{waiting});
    m_window->close();
    QMessageBox *question = nullptr;
    TRY_VERIFY(question = m_window->findChild<QMessageBox *>(QStringLiteral("closeQuestion")));
    QString told;
    closeNextModalBox(&told);
    answer(question, QStringLiteral("Close and keep the names"));
    TRY_VERIFY(!m_window->isVisible());
    const QStringList kept =
        QDir(m_dir->path()).entryList({QStringLiteral("Source (not saved *).txt")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QDir::toNativeSeparators(m_dir->filePath(kept.first()));
    QCOMPARE(told, QStringLiteral("The names file \"%1\" could not be written: %2. The new names "
                                  "are kept in \"%3\".")
                       .arg(file, heldFileReason(), keptPath));
    QCOMPARE(fileBytes(keptPath), std::optional<QByteArray>("Source 3\r\n"));
    held.reset();
    QCOMPARE(fileBytes(file), std::optional<QByteArray>(names));
}

void TestDownload::closeWaitsForHeldNames()
{
    // The operator chooses to wait: the window stays, and closes once the names are in place.
    const QString file = m_window->panelState().sourceFile;
    QVERIFY(writeFile(file, "Old 1\r\n"));
    auto held = std::make_unique<HeldFile>(file);
    if (!held->isHeld()) {
        QSKIP(qPrintable(held->whyNot()));
    }
    CHECKED(connectToRouter());
    CHECKED(runDownload("cmdSrcDownload", m_window->internals().sourceTimer));
    closeMessageBoxes();
    m_window->close();
    QMessageBox *question = nullptr;
    TRY_VERIFY(question = m_window->findChild<QMessageBox *>(QStringLiteral("closeQuestion")));
    answer(question, QStringLiteral("Wait for the file"));
    QVERIFY(m_window->isVisible());
    held.reset();
    TRY_VERIFY(!m_window->isVisible());
    QCOMPARE(fileBytes(file), std::optional<QByteArray>("Source 1\r\n"));
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestDownload::closeWhileTheFileIsWritten()
{
    // A close while the names file waits on a stalled disk: the window stays until the file is
    // written, and then goes without a word.
    holdStorage();
    const auto restore = qScopeGuard([] { releaseStorage(); });
    CHECKED(connectToRouter());
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY_WITH_TIMEOUT(!m_window->internals().sourceTimer->isActive(), 10000);
    QVERIFY(m_window->internals().sourceWriter->busy());
    m_window->close();
    testsupport::runDueEvents();
    QVERIFY(m_window->isVisible());
    releaseStorage();
    TRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
    QCOMPARE(fileBytes(m_window->panelState().sourceFile), QByteArray("Source 1\r\n"));
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestDownload::oneDownloadAtATime()
{
    // The monitor enabled both Download buttons again within a tick; a destination download
    // started then shared the source run's counter and buffer, and each file got the other's
    // names.
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 4);
    QVERIFY(click("cmdSrcDownload"));
    QSignalSpy ticks(m_window->internals().statusTimer, &QTimer::timeout);
    QVERIFY(ticks.isValid());
    TRY_VERIFY(ticks.size() >= 3);
    QVERIFY(m_window->internals().sourceTimer->isActive());
    QVERIFY(!get<QWidget>("cmdDesDownload")->isEnabled());
    QVERIFY(!get<QWidget>("cmdSrcDownload")->isEnabled());
    QVERIFY(get<QWidget>("cmbDesEnd")->isEnabled()); // the range lists stay usable
    TRY_VERIFY_WITH_TIMEOUT(downloadsDone(*m_window), 10000);
    QCOMPARE(fileBytes(m_window->panelState().sourceFile),
             namesFileOf("Source 1\r\nSource 2\r\nSource 3\r\nSource 4\r\nSource 5\r\n"));
    TRY_VERIFY(get<QWidget>("cmdDesDownload")->isEnabled());
}

void TestDownload::closeDuringADownloadAsks_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("wait for the names")
        << QStringLiteral("Wait for the names")
        << *namesFileOf("Source 1\r\nSource 2\r\nSource 3\r\nSource 4\r\nSource 5\r\n");
    QTest::newRow("close, keeping the old file")
        << QStringLiteral("Close, keeping the old file") << QByteArray("Old 1\r\n");
}

void TestDownload::closeDuringADownloadAsks()
{
    // A close during a run lost both the old file and the names received so far.
    QFETCH(QString, choice);
    QFETCH(QByteArray, file);
    const QString path = m_window->panelState().sourceFile;
    QVERIFY(writeFile(path, "Old 1\r\n"));
    CHECKED(connectToRouter());
    pick("cmbSrcEnd", 4);
    QVERIFY(click("cmdSrcDownload"));
    TRY_VERIFY(m_router->commands().size() >= 2);
    m_window->close();
    QMessageBox *question = nullptr;
    TRY_VERIFY(question = m_window->findChild<QMessageBox *>(QStringLiteral("closeQuestion")));
    QVERIFY(m_window->isVisible());
    answer(question, choice);
    TRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
    QCOMPARE(fileBytes(path), file);
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
