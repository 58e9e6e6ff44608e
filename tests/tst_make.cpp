#include "app/frmrtr.h"
#include "core/fileworker.h"
#include "core/sessionlog.h"
#include "files.h"
#include "panelsupport.h"

#include <QDir>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class TestMake : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void makeWithDefaultTables();
    void duplicateReportedInBox();
    void makeLeavesNothingForTheCloseToWaitFor();
};

void TestMake::init()
{
    openWindow();
}

void TestMake::cleanup()
{
    closeWindow();
}

void TestMake::makeWithDefaultTables()
{
    // Assignments made before Make are reset by it: no duplicate, no file.
    PortTables &portTables = *m_window->internals().portTables;
    resetRouterTables(portTables, 1);
    portTables.inputEntry(1, 1)->assigned = true;
    portTables.inputEntry(1, 2)->assigned = true;
    portTables.inputEntry(1, 2)->physical = 1;

    auto *bar = get<QProgressBar>("progBar");
    QSignalSpy values(bar, &QProgressBar::valueChanged);
    m_window->internals().enableRouterControls(true);
    QVERIFY(click("cmdMakeRTR"));

    QCOMPARE(values.size(), 1025);
    QCOMPARE(values.first().first().toInt(), 1);
    QCOMPARE(values.at(1023).first().toInt(), 1024);
    QCOMPARE(bar->value(), 0);
    QVERIFY(QDir(m_dir->path()).isEmpty());
    QVERIFY(openMessageBoxes().isEmpty());
    QVERIFY(!portTables.inputEntry(1, 1)->assigned);
}

void TestMake::duplicateReportedInBox()
{
    PortTables &portTables = *m_window->internals().portTables;
    resetRouterTables(portTables, 1);
    for (int n : {2, 8}) {
        portTables.inputEntry(1, n)->assigned = true;
        portTables.inputEntry(1, n)->physical = 2;
    }
    for (int n : {3, 5}) {
        portTables.outputEntry(1, n)->assigned = true;
        portTables.outputEntry(1, n)->physical = 3;
    }
    WindowLog log(*m_window);
    QVERIFY2(log.isOpen(), qPrintable(log.whyNot()));
    auto *bar = get<QProgressBar>("progBar");
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int barWhileOpen = -1;
    inspectNextModalBox([&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        barWhileOpen = bar->value();
    });
    const std::optional<Duplicate> duplicate = m_window->internals().validateAssignments();

    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(text, QStringLiteral("The same physical source with the same level profile cannot be "
                                  "assigned more than once on the same router.  Details "
                                  "Below:\nRouter # 1\nRecord #'s 2/ 8"));
    QCOMPARE(barWhileOpen, 2);
    QCOMPARE(bar->value(), 0);
    QVERIFY(duplicate);
    QCOMPARE(duplicate->entry, 2);
    QCOMPARE(duplicate->partner, 8);
    // The report is in the log too, its lines as the log escapes them.
    QVERIFY(log.taken().contains("\tmessage\t" + text.toUtf8().replace('\n', "\\n") + '\n'));
}

void TestMake::makeLeavesNothingForTheCloseToWaitFor()
{
    // Make's files are done when its worker answers: a close then goes at once.
    auto *files = m_window->findChild<FileWorker *>();
    QVERIFY(files);
    QSignalSpy done(files, &FileWorker::finished);
    m_window->internals().enableRouterControls(true);
    QVERIFY(click("cmdMakeRTR"));
    // The worker's thread may wait its turn for seconds while every core is busy. The spy hears
    // the answer on that thread; the window's own copy of it waits in the window's queue.
    QVERIFY(!done.isEmpty() || done.wait(30000));
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_window->close());
    QVERIFY(openMessageBoxes().isEmpty());
}

QTEST_MAIN(TestMake)
#include "tst_make.moc"
