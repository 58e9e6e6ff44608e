// The two names downloads on their own: bare lists, buttons and timers, a router that the test
// plays in the send callback, and the real file worker writing into a temporary folder.
#include "app/namedownloads.h"
#include "core/fileworker.h"
#include "core/namesfilewriter.h"
#include "core/receivebuffer.h"
#include "trywait.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using Kind = NamesDownload::Kind;

namespace {

// A whole download panel on the stack for one test. The constructor ties lists, buttons, timers
// and file writers to the NameDownloads and gives it callbacks that record into the fields below,
// so a test sets list indexes or linkUp, calls start and reads what was recorded.
struct Panel
{
    Panel()
    {
        for (QComboBox *list : {&sourceStart, &sourceEnd, &destinationStart, &destinationEnd}) {
            // The first item added to an empty list becomes its current one, so a list the test
            // leaves alone stands at 0001. Index i shows number i + 1.
            for (int n = 1; n <= 8; ++n) {
                list->addItem(QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
            }
        }
        sourceFile = folder.filePath(QStringLiteral("Source.txt"));
        destinationFile = folder.filePath(QStringLiteral("Destination.txt"));
        // The callbacks go by position, so their order must match the fields of Needs. This first
        // one uses downloads, which is still null here: no request may go out before the
        // constructor has set it.
        NameDownloads::Needs needs{[this](const QByteArray &request) {
                                       if (!linkUp) {
                                           return false;
                                       }
                                       // Comes after the link check, so a refused request is not
                                       // in sent. For ".RD2\r", five bytes, mid(3, 1) cuts out "2"
                                       // and the answer is "Name 2\r\n".
                                       sent.append(request);
                                       // The router answers at once: the request's number as a
                                       // name.
                                       downloads->keep("Name " +
                                                       request.mid(3, request.size() - 4) + "\r\n");
                                       return true;
                                   },
                                   [] { return false; },
                                   [] { return std::optional<QByteArray>(); },
                                   [] {},
                                   [](const QByteArray &) {},
                                   [this](const QString &sentence) { reports.append(sentence); },
                                   [this](LogEvent event, const QString &detail) {
                                       // Both lists grow by one in each call, so events.last() and
                                       // details.last() belong to the same event.
                                       events.append(event);
                                       details.append(detail);
                                   },
                                   [](const QString &) {},
                                   [](const QString &) {},
                                   [this] { ++ended; }};
        downloads = new NameDownloads(
            {&sourceButton, new toolkit::Timer(std::chrono::milliseconds(1), false, &window),
             &sourceStart, &sourceEnd, &sourceFile, new NamesFileWriter(&worker, &window)},
            {&destinationButton, new toolkit::Timer(std::chrono::milliseconds(1), false, &window),
             &destinationStart, &destinationEnd, &destinationFile,
             new NamesFileWriter(&worker, &window)},
            buffer, needs, &window);
    }

    // Declared first and so destroyed last: the folder is removed only after the worker is gone.
    QTemporaryDir folder;
    // Must stand before the buttons and lists. They are destroyed first and leave their parent;
    // the other way round the window would delete members as its children.
    QWidget window;
    QPushButton sourceButton{&window};
    QPushButton destinationButton{&window};
    QComboBox sourceStart{&window};
    QComboBox sourceEnd{&window};
    QComboBox destinationStart{&window};
    QComboBox destinationEnd{&window};
    QString sourceFile;
    QString destinationFile;
    FileWorker worker;
    ReceiveBuffer buffer;
    NameDownloads *downloads = nullptr;
    bool linkUp = true;
    QByteArrayList sent;
    QStringList reports;
    QList<LogEvent> events;
    QStringList details;
    // Calls of the last callback. The tests wait for 1 before they look at the file.
    int ended = 0;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A missing file reads the same as an empty one, so where absence matters the tests ask
    // QFile::exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNameDownloads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadsTheRangeOneRunAtATime();
    void aDownLinkIsToldOnceAndKeepsTheOldFile();
    void aCloseStopsTheRunAndSaysSo();
};

void TestNameDownloads::downloadsTheRangeOneRunAtATime()
{
    Panel panel;
    // Indexes 1 to 3 are the numbers 2 to 4, hence the three requests expected below.
    panel.destinationStart.setCurrentIndex(1);
    panel.destinationEnd.setCurrentIndex(3);
    panel.downloads->start(Kind::Destination);
    QVERIFY(panel.downloads->running());
    // One running download greys both buttons, also that of the kind that is not running.
    QVERIFY(!panel.sourceButton.isEnabled());
    QVERIFY(!panel.destinationButton.isEnabled());
    TRY_COMPARE(panel.ended, 1);
    QCOMPARE(panel.sent, (QByteArrayList{".RD2\r", ".RD3\r", ".RD4\r"}));
    QVERIFY(!panel.downloads->running());
    QVERIFY(panel.sourceButton.isEnabled());
    QVERIFY(panel.destinationButton.isEnabled());
    QVERIFY(panel.downloads->writer(Kind::Destination)->error().isEmpty());
    QCOMPARE(panel.downloads->writer(Kind::Destination)->lines(), 3);
    QVERIFY(contents(panel.destinationFile).startsWith("Name 2\r\n"));
    QVERIFY(!QFile::exists(panel.sourceFile));
    QCOMPARE(panel.events.first(), LogEvent::DownloadStarted);
    QVERIFY(panel.events.contains(LogEvent::DownloadEnded));
    QVERIFY2(panel.reports.isEmpty(), qPrintable(panel.reports.join(u'\n')));
}

void TestNameDownloads::aDownLinkIsToldOnceAndKeepsTheOldFile()
{
    Panel panel;
    {
        // The block ends the QFile's life, which closes it and puts the old names on disk before
        // the download starts.
        QFile old(panel.sourceFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("Camera 1\r\n");
    }
    panel.linkUp = false;
    // Five numbers, 1 to 5, are in the range, yet the refusal may be reported only once.
    panel.sourceEnd.setCurrentIndex(4);
    panel.downloads->start(Kind::Source);
    TRY_COMPARE(panel.ended, 1);
    QCOMPARE(panel.reports.count(QStringLiteral("The download could not send its requests: the "
                                                "router link is down. The names that were not "
                                                "requested are missing from the file.")),
             1);
    QCOMPARE(contents(panel.sourceFile), QByteArray("Camera 1\r\n"));
}

void TestNameDownloads::aCloseStopsTheRunAndSaysSo()
{
    Panel panel;
    panel.linkUp = false; // the run stays under way
    panel.sourceEnd.setCurrentIndex(7);
    panel.downloads->start(Kind::Source);
    // Ticks need the event loop, which has not run since start, so the run cannot have ended by
    // itself.
    QVERIFY(panel.downloads->running());
    panel.downloads->stop();
    QVERIFY(!panel.downloads->running());
    QCOMPARE(panel.events.last(), LogEvent::DownloadEnded);
    QCOMPARE(panel.details.last(), QStringLiteral("stopped by the close; no file written"));
    // The button's window is the panel's window, the parent of both timers, so this finds the
    // ticks of both kinds.
    const auto ticks = panel.sourceButton.window()->findChildren<QTimer *>();
    QVERIFY(std::none_of(ticks.begin(), ticks.end(), [](QTimer *t) { return t->isActive(); }));
    // Lets anything still queued arrive: a late end would raise ended, which a stopped run leaves
    // at 0.
    testsupport::runDueEvents();
    QCOMPARE(panel.ended, 0);
    QVERIFY(!QFile::exists(panel.sourceFile));
}

QTEST_MAIN(TestNameDownloads)
#include "tst_namedownloads.moc"
