#include "app/frmrtr.h"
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
    tables::Globals &globals = m_window->globals();
    tables::InitRouterTables(globals, 1);
    globals.InputTable(1, 1)->blnAssigned = true;
    globals.InputTable(1, 2)->blnAssigned = true;
    globals.InputTable(1, 2)->intPhysical = 1;
    globals.blnMakeFailed = true;

    auto *bar = get<QProgressBar>("progBar");
    QSignalSpy values(bar, &QProgressBar::valueChanged);
    m_window->EnableRouterControls(true);
    click("cmdMakeRTR");

    QCOMPARE(values.size(), 1025);
    QCOMPARE(values.first().first().toInt(), 1);
    QCOMPARE(values.at(1023).first().toInt(), 1024);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!globals.blnMakeFailed);
    QVERIFY(QDir(m_dir->path()).isEmpty());
    QVERIFY(openMessageBoxes().isEmpty());
    QVERIFY(!globals.InputTable(1, 1)->blnAssigned);
}

void TestMake::duplicateReportedInBox()
{
    tables::Globals &globals = m_window->globals();
    tables::InitRouterTables(globals, 1);
    for (int n : {2, 8}) {
        globals.InputTable(1, n)->blnAssigned = true;
        globals.InputTable(1, n)->intPhysical = 2;
    }
    for (int n : {3, 5}) {
        globals.OutputTable(1, n)->blnAssigned = true;
        globals.OutputTable(1, n)->intPhysical = 3;
    }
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
    m_window->ValidateAssignments();

    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(text, QStringLiteral("The same physical source with the same level profile cannot be "
                                  "assigned more than once on the same router.  Details "
                                  "Below:\nRouter # 1\nRecord #'s 2/ 8"));
    QCOMPARE(barWhileOpen, 2);
    QCOMPARE(bar->value(), 0);
    QVERIFY(globals.blnMakeFailed);
}

QTEST_MAIN(TestMake)
#include "tst_make.moc"
