#include "core/globals.h"
#include "core/listfiles.h"
#include "core/validation.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tables;
using testsupport::fileBytes;

namespace {

// Entries of router 1 at their defaults, with the given inputs and outputs assigned.
std::unique_ptr<Globals> routerWith(QList<int> inputs, QList<int> outputs)
{
    auto globals = std::make_unique<Globals>();
    InitRouterTables(*globals, 1);
    for (int n : inputs) {
        globals->InputTable(1, n)->blnAssigned = true;
    }
    for (int n : outputs) {
        globals->OutputTable(1, n)->blnAssigned = true;
    }
    return globals;
}

} // namespace

class TestTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void boundsAreRefused();
    void duplicates_data();
    void duplicates();
    void progressOncePerEntry();
    void listLines();
    void onlyInputAssigned();
    void onlyOutputAssigned();
    void longerOldFileReplaced();
    void unwritableFiles();
};

void TestTables::defaults()
{
    Globals globals;
    QVERIFY(InitRouterTables(globals, 1));
    const InputEntry first{false, "1.ICO", "Input 1",
                           1,     "IN1",   {true, true, true, true, true, true, true, true}};
    QCOMPARE(*globals.InputTable(1, 1), first);
    const OutputEntry last{false, "1.ICO", "Output 1024", 1024, "OUT1024"};
    QCOMPARE(*globals.OutputTable(1, 1024), last);
    QCOMPARE(globals.InputTable(1, 7)->strShortName, QByteArray("IN7"));
    // Entry 0 and the other routers stay empty.
    QCOMPARE(*globals.InputTable(1, 0), InputEntry{});
    QCOMPARE(*globals.OutputTable(1, 0), OutputEntry{});
    QCOMPARE(*globals.InputTable(2, 1), InputEntry{});
    QCOMPARE(*globals.OutputTable(0, 5), OutputEntry{});
    QVERIFY(!findFirstDuplicate(globals));

    // A second call restores whatever was changed.
    globals.InputTable(1, 1)->strName = "Camera";
    globals.InputTable(1, 1)->blnAssigned = true;
    globals.OutputTable(1, 1024)->intPhysical = 3;
    InitRouterTables(globals, 1);
    QCOMPARE(*globals.InputTable(1, 1), first);
    QCOMPARE(*globals.OutputTable(1, 1024), last);
}

void TestTables::boundsAreRefused()
{
    Globals globals;
    QVERIFY(!globals.InputTable(9, 1));
    QVERIFY(!globals.InputTable(-1, 1));
    QVERIFY(!globals.OutputTable(1, 1025));
    QVERIFY(!globals.OutputTable(1, -1));
    QVERIFY(globals.InputTable(8, 1024));
    QVERIFY(!InitRouterTables(globals, 9));
    QVERIFY(InitRouterTables(globals, 8));
    // The list builders refuse a router the tables refuse (they used to read through null).
    for (int router : {9, -1}) {
        QVERIFY(!inputListFile(globals, router));
        QVERIFY(!outputListFile(globals, router));
    }
    QVERIFY(inputListFile(globals, 0));
}

void TestTables::duplicates_data()
{
    QTest::addColumn<std::shared_ptr<Globals>>("globals");
    QTest::addColumn<QString>("message"); // empty: no report
    const QString source = QStringLiteral(
        "The same physical source with the same level profile cannot be assigned more than once "
        "on the same router.  Details Below:\rRouter # 1\rRecord #'s ");
    const QString destination = QStringLiteral(
        "The same physical destination cannot be assigned more than once on the same router.  "
        "Details Below:\rRouter # 1\rRecord #'s ");

    std::shared_ptr<Globals> g = routerWith({}, {});
    QTest::newRow("defaults") << g << QString();

    g = routerWith({3, 7}, {});
    g->InputTable(1, 7)->intPhysical = 3;
    g->InputTable(1, 7)->blnLevel[7] = false;
    QTest::newRow("level 8 differs") << g << QString();

    g = routerWith({3}, {});
    g->InputTable(1, 7)->intPhysical = 3;
    QTest::newRow("one side unassigned") << g << QString();

    g = routerWith({3, 7}, {});
    g->InputTable(1, 7)->strName = g->InputTable(1, 3)->strName;
    QTest::newRow("equal names, different physical") << g << QString();

    g = routerWith({3, 7}, {});
    g->InputTable(1, 7)->intPhysical = 3;
    QTest::newRow("inputs 3 and 7") << g << source + QStringLiteral("3/ 7");

    g = routerWith({}, {5, 9});
    g->OutputTable(1, 9)->intPhysical = 5;
    QTest::newRow("outputs 5 and 9") << g << destination + QStringLiteral("5/ 9");

    g = routerWith({4, 6}, {4, 6});
    g->InputTable(1, 6)->intPhysical = 4;
    g->OutputTable(1, 6)->intPhysical = 4;
    QTest::newRow("both sides 4 and 6: source first") << g << source + QStringLiteral("4/ 6");

    g = routerWith({2, 8}, {3, 5});
    g->InputTable(1, 8)->intPhysical = 2;
    g->OutputTable(1, 5)->intPhysical = 3;
    QTest::newRow("inputs 2/8 before outputs 3/5") << g << source + QStringLiteral("2/ 8");

    g = routerWith({1000, 10, 20}, {});
    g->InputTable(1, 20)->intPhysical = 1000;
    g->InputTable(1, 10)->intPhysical = 1000;
    QTest::newRow("lowest entry with its lowest partner") << g << source + QStringLiteral("10/ 20");

    g = routerWith({}, {});
    for (Globals *other = g.get(); int r : {0, 2}) {
        for (int n : {0, 1, 2}) {
            other->InputTable(r, n)->blnAssigned = true;
            other->InputTable(r, n)->intPhysical = 1;
        }
    }
    g->InputTable(1, 0)->blnAssigned = true;
    g->InputTable(1, 0)->intPhysical = 1;
    g->InputTable(1, 0)->blnLevel.fill(true);
    g->InputTable(1, 1)->blnAssigned = true;
    QTest::newRow("entry 0 and other routers never examined") << g << QString();
}

void TestTables::duplicates()
{
    QFETCH(std::shared_ptr<Globals>, globals);
    QFETCH(QString, message);
    const std::optional<Duplicate> found = findFirstDuplicate(*globals);
    QCOMPARE(found.has_value(), !message.isEmpty());
    if (found) {
        QCOMPARE(duplicateMessage(*found), message);
    }
}

void TestTables::progressOncePerEntry()
{
    QList<int> counts;
    const auto clean = routerWith({}, {});
    findFirstDuplicate(*clean, [&](int count) { counts.append(count); });
    QCOMPARE(counts.size(), 1024);
    QCOMPARE(counts.first(), 1);
    QCOMPARE(counts.last(), 1024);

    counts.clear();
    const auto dup = routerWith({2, 8}, {});
    dup->InputTable(1, 8)->intPhysical = 2;
    findFirstDuplicate(*dup, [&](int count) { counts.append(count); });
    QCOMPARE(counts, (QList<int>{1, 2}));
}

void TestTables::listLines()
{
    const auto globals = routerWith({}, {});
    QCOMPARE(inputListLine(*globals->InputTable(1, 1)),
             QByteArray("#FALSE#,\"1.ICO\",\"Input 1\",1,\"IN1\",#TRUE#,#TRUE#,#TRUE#,#TRUE#,"
                        "#TRUE#,#TRUE#,#TRUE#,#TRUE#"));
    QCOMPARE(outputListLine(*globals->OutputTable(1, 1)),
             QByteArray("#FALSE#,\"1.ICO\",\"Output 1\",1,\"OUT1\""));
    OutputEntry odd{true, "", "", -5, "x"};
    QCOMPARE(outputListLine(odd), QByteArray("#TRUE#,\"\",\"\",-5,\"x\""));
}

void TestTables::onlyInputAssigned()
{
    QTemporaryDir dir;
    const auto globals = routerWith({5}, {});
    QVERIFY(!WriteListFiles(*globals, dir.path()));
    const std::optional<QByteArray> file = fileBytes(dir.filePath(QStringLiteral("RT-IN1.LST")));
    QVERIFY(file);
    QVERIFY(file->endsWith("\r\n"));
    const QList<QByteArray> lines = file->chopped(1).split('\n');
    QCOMPARE(lines.size(), 1024);
    for (int n = 1; n <= 1024; ++n) {
        const QByteArray &line = lines[n - 1];
        QVERIFY(line.endsWith('\r'));
        QCOMPARE(line.startsWith("#TRUE#,"), n == 5);
        QCOMPARE(line.count(',') + 1, 13);
    }
    QCOMPARE(lines[4], inputListLine(*globals->InputTable(1, 5)) + '\r');
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("RT-OUT1.LST"))));
}

void TestTables::onlyOutputAssigned()
{
    QTemporaryDir dir;
    const auto globals = routerWith({}, {1024});
    QVERIFY(!WriteListFiles(*globals, dir.path()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("RT-IN1.LST"))));
    QByteArray expected;
    for (int n = 1; n <= 1024; ++n) {
        expected += (n == 1024 ? "#TRUE#" : "#FALSE#") + QByteArray(",\"1.ICO\",\"Output ") +
                    QByteArray::number(n) + "\"," + QByteArray::number(n) + ",\"OUT" +
                    QByteArray::number(n) + "\"\r\n";
    }
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("RT-OUT1.LST"))), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestTables::longerOldFileReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RT-IN1.LST"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    for (int n = 0; n < 3000; ++n) {
        old.write("old line that is rather longer than any real one\r\n");
    }
    old.close();
    const auto globals = routerWith({1}, {});
    QVERIFY(!WriteListFiles(*globals, dir.path()));
    QCOMPARE(fileBytes(path), inputListFile(*globals, 1));
    QCOMPARE(fileBytes(path)->count('\n'), 1024);
}

void TestTables::unwritableFiles()
{
    // The output file's name is taken by a folder: the input file is finished and stays, the
    // output fails with its name, and no temporary file is left behind.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("RT-OUT1.LST")));
    const auto globals = routerWith({1}, {1});
    const std::optional<ListFileFailure> failure = WriteListFiles(*globals, dir.path());
    QVERIFY(failure);
    QCOMPARE(failure->file, QDir::toNativeSeparators(dir.filePath(QStringLiteral("RT-OUT1.LST"))));
    QVERIFY(!failure->reason.isEmpty());
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("RT-IN1.LST"))), inputListFile(*globals, 1));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{QStringLiteral("RT-IN1.LST"), QStringLiteral("RT-OUT1.LST")}));

    // A folder that cannot exist: the first file fails, nothing is created.
    const auto none = WriteListFiles(*globals, dir.filePath(QStringLiteral("RT-IN1.LST/sub")));
    QVERIFY(none);
    QVERIFY(none->file.endsWith(QStringLiteral("RT-IN1.LST")));
}

QTEST_APPLESS_MAIN(TestTables)
#include "tst_tables.moc"
