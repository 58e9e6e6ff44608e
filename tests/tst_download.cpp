#include "app/frmrtr.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

class TestDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void sourceNamesOverTcp();
    void destinationNamesOverTcp();
    void endBeforeStartSendsNothing();
    void noCarriageReturnNoFile();
    void restartDuringRun();
    void twoDownloadsShareTheCounter();
    void endListMovesTheEnd();
    void unwritableFolder();
    void linkDownDuringRun();

private:
    void openWindow(const QString &folder);
    void connectToRouter();
    void pick(const char *list, int index)
    {
        child<QComboBox>(m_window.get(), list)->setCurrentIndex(index);
    }
    void runDownload(const char *button, const char *timer);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeRouter> m_router;
    std::unique_ptr<frmRTR> m_window;
};

void TestDownload::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_router = std::make_unique<FakeRouter>();
    openWindow(m_dir->path());
}

void TestDownload::cleanup()
{
    closeMessageBoxes();
    m_window.reset();
    m_router.reset();
}

void TestDownload::openWindow(const QString &folder)
{
    m_window = openPanel(folder);
    QVERIFY(m_window);
}

void TestDownload::connectToRouter()
{
    QVERIFY(connectPanel(*m_window, QStringLiteral("127.0.0.1"), m_router->port()));
}

void TestDownload::runDownload(const char *button, const char *timer)
{
    auto *ticks = child<QTimer>(m_window.get(), timer);
    click(m_window.get(), button);
    QVERIFY(ticks->isActive());
    QVERIFY(!child<QWidget>(m_window.get(), "cmdSrcDownload")->isEnabled());
    QVERIFY(!child<QWidget>(m_window.get(), "cmdDesDownload")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!ticks->isActive(), 10000);
}

void TestDownload::sourceNamesOverTcp()
{
    connectToRouter();
    const QString file = m_window->global().strSourceFile;
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();

    child<QLabel>(m_window.get(), "lblRX")->setText(QStringLiteral("old"));
    pick("cmbSrcStart", 0);
    pick("cmbSrcEnd", 2);
    runDownload("cmdSrcDownload", "timeSrc");
    QCOMPARE(m_router->commands(), (QByteArrayList{".RS1\r", ".RS2\r", ".RS3\r"}));
    // The router ends its replies with CR LF: later lines keep the line feed at their start.
    QCOMPARE(fileBytes(file), QByteArray("Source 1\r\n\nSource 2\r\n\nSource 3\r\n"));
    QCOMPARE(child<QLabel>(m_window.get(), "lblTX")->text(), QStringLiteral(".RS3\r"));
    QVERIFY(child<QWidget>(m_window.get(), "cmdSrcDownload")->isEnabled());
    QVERIFY(child<QWidget>(m_window.get(), "cmdDesDownload")->isEnabled());
    QVERIFY(openMessageBoxes().isEmpty());
}

void TestDownload::destinationNamesOverTcp()
{
    connectToRouter();
    pick("cmbDesStart", 1022);
    pick("cmbDesEnd", 1023);
    runDownload("cmdDesDownload", "timeDes");
    QCOMPARE(m_router->commands(), (QByteArrayList{".RD1023\r", ".RD1024\r"}));
    QCOMPARE(fileBytes(m_window->global().strDestinationFile),
             QByteArray("Destination 1023\r\n\nDestination 1024\r\n"));
    QVERIFY(!fileBytes(m_window->global().strSourceFile));
}

void TestDownload::endBeforeStartSendsNothing()
{
    connectToRouter();
    QFile old(m_window->global().strSourceFile);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    pick("cmbSrcStart", 5);
    pick("cmbSrcEnd", 2);
    runDownload("cmdSrcDownload", "timeSrc");
    QVERIFY(m_router->commands().isEmpty());
    QVERIFY(!fileBytes(m_window->global().strSourceFile)); // the start deleted it
}

void TestDownload::noCarriageReturnNoFile()
{
    m_router =
        std::make_unique<FakeRouter>([](const QByteArray &) { return QByteArray("name\n"); });
    connectToRouter();
    pick("cmbSrcEnd", 1);
    runDownload("cmdSrcDownload", "timeSrc");
    QCOMPARE(m_router->commands().size(), 2);
    QCOMPARE(m_window->global().strRxBuffer, QByteArray("name\nname\n"));
    QVERIFY(!fileBytes(m_window->global().strSourceFile));
}

void TestDownload::restartDuringRun()
{
    connectToRouter();
    pick("cmbSrcEnd", 9);
    auto *ticks = child<QTimer>(m_window.get(), "timeSrc");
    click(m_window.get(), "cmdSrcDownload");
    QTRY_VERIFY(m_router->commands().size() >= 3);
    // The monitor enables the buttons again within one period.
    QTRY_VERIFY(child<QWidget>(m_window.get(), "cmdSrcDownload")->isEnabled());
    const qsizetype before = m_router->commands().size();
    click(m_window.get(), "cmdSrcDownload");
    QTRY_VERIFY_WITH_TIMEOUT(!ticks->isActive(), 10000);

    const QByteArrayList second = m_router->commands().mid(before);
    QCOMPARE(second.size(), 10);
    QCOMPARE(second.first(), QByteArray(".RS1\r"));
    QByteArray expected;
    for (int n = 1; n <= 10; ++n) {
        expected += (n > 1 ? "\n" : "") + QByteArray("Source ") + QByteArray::number(n) + "\r\n";
    }
    QCOMPARE(fileBytes(m_window->global().strSourceFile), expected);
}

void TestDownload::twoDownloadsShareTheCounter()
{
    connectToRouter();
    pick("cmbSrcEnd", 19);
    pick("cmbDesEnd", 29);
    click(m_window.get(), "cmdSrcDownload");
    QTRY_VERIFY(m_router->commands().size() >= 2);
    QTRY_VERIFY(child<QWidget>(m_window.get(), "cmdDesDownload")->isEnabled());
    const qsizetype before = m_router->commands().size();
    click(m_window.get(), "cmdDesDownload");
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>(m_window.get(), "timeSrc")->isActive() &&
                                 !child<QTimer>(m_window.get(), "timeDes")->isActive(),
                             10000);

    // After the second start one counter runs from 1 for both kinds; each stops at its own end.
    const QByteArrayList after = m_router->commands().mid(before);
    int previous = 0;
    int lastSource = 0;
    int lastDestination = 0;
    for (const QByteArray &command : after) {
        const int number = command.mid(3).chopped(1).toInt();
        QVERIFY2(number > previous, command.constData());
        previous = number;
        (command.startsWith(".RS") ? lastSource : lastDestination) = number;
    }
    QCOMPARE(after.first().mid(3), QByteArray("1\r"));
    QVERIFY(lastSource > 0 && lastSource <= 20);
    QCOMPARE(lastDestination, 30);
    // Both wrote the one buffer as it stood at their end; the later file holds the earlier.
    const std::optional<QByteArray> sources = fileBytes(m_window->global().strSourceFile);
    const std::optional<QByteArray> destinations = fileBytes(m_window->global().strDestinationFile);
    QVERIFY(sources && destinations);
    QVERIFY(destinations->startsWith(*sources));
}

void TestDownload::endListMovesTheEnd()
{
    connectToRouter();
    pick("cmbSrcEnd", 49);
    click(m_window.get(), "cmdSrcDownload");
    QTRY_VERIFY(m_router->commands().size() >= 2);
    pick("cmbSrcEnd", 4);
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>(m_window.get(), "timeSrc")->isActive(), 10000);
    QCOMPARE(m_router->commands().last(), QByteArray(".RS5\r"));
}

void TestDownload::unwritableFolder()
{
    // A folder that cannot be created (its parent is a file) cannot be written, even by root.
    const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    openWindow(blocker + QStringLiteral("/panel"));
    connectToRouter();
    pick("cmbSrcEnd", 1);
    runDownload("cmdSrcDownload", "timeSrc");

    const QList<QMessageBox *> boxes = openMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Error"));
    QVERIFY2(boxes.first()->text().contains(m_window->global().strSourceFile),
             qPrintable(boxes.first()->text()));
    QVERIFY(child<QWidget>(m_window.get(), "cmdSrcDownload")->isEnabled());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() == 1);
}

void TestDownload::linkDownDuringRun()
{
    connectToRouter();
    pick("cmbSrcEnd", 5);
    auto *ticks = child<QTimer>(m_window.get(), "timeSrc");
    click(m_window.get(), "cmdSrcDownload");
    QTRY_VERIFY(m_router->commands().size() >= 2);
    m_router->peer()->disconnectFromHost();
    QTRY_COMPARE(child<QLabel>(m_window.get(), "lblStat")->text(),
                 QStringLiteral("Peer is closing the connection"));
    QTRY_VERIFY_WITH_TIMEOUT(!ticks->isActive(), 10000);

    // The run finished as it began: the names that came are in the file, the rest are missing,
    // and the operator was told once.
    const QList<QMessageBox *> boxes = openMessageBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->text().contains(QStringLiteral("could not send")));
    const std::optional<QByteArray> names = fileBytes(m_window->global().strSourceFile);
    QVERIFY(names);
    QVERIFY(names->startsWith("Source 1\r\n\nSource 2\r\n"));
    QVERIFY(m_router->commands().size() < 6);
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
