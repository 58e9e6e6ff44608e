/*
 * Checks the default contents and bounds of the router tables, the search for ports assigned
 * twice, and the writing of list files to disk. The duplicate and list file tests start from
 * routerWith, which resets router 1 and marks chosen entries as assigned; they then change a field
 * or two and hand the tables to findFirstDuplicate or writeListFiles. Both answer with an
 * optional, where empty means that no duplicate was found or that no file failed. The file tests
 * each work in a temporary folder of their own and compare the bytes on disk with expected lines
 * or with what inputListFile builds in memory.
 */
#include "core/listfiles.h"
#include "core/porttables.h"
#include "core/validation.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::fileBytes;

namespace {

// Entries of router 1 at their defaults, with the given inputs and outputs assigned.
std::unique_ptr<PortTables> routerWith(QList<int> inputs, QList<int> outputs)
{
    // The reset has to come before the assignments, because it puts the assigned flag of entries
    // back to false. Routers other than 1 are left empty.
    auto portTables = std::make_unique<PortTables>();
    resetRouterTables(*portTables, 1);
    for (int n : inputs) {
        // The entry pointer is null outside the table's bounds and is not checked here, so callers
        // pass numbers from 1 to 1024.
        portTables->inputEntry(1, n)->assigned = true;
    }
    for (int n : outputs) {
        portTables->outputEntry(1, n)->assigned = true;
    }
    return portTables;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The tests share no members, so each can be run
// alone.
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
    void listFileOnFullDisk();
    void oneSeparatorInPaths_data();
    void oneSeparatorInPaths();
};

void TestTables::defaults()
{
    PortTables portTables;
    QVERIFY(resetRouterTables(portTables, 1));
    // An entry's own number runs through its defaults: entry 1 is named "Input 1", has physical 1
    // and the short name "IN1". All eight levels are on, and the entry is unassigned.
    const InputEntry first{false, "1.ICO", "Input 1",
                           1,     "IN1",   {true, true, true, true, true, true, true, true}};
    QCOMPARE(*portTables.inputEntry(1, 1), first);
    // The highest entry shows that the reset reaches the end of the table. Outputs carry no
    // levels.
    const OutputEntry last{false, "1.ICO", "Output 1024", 1024, "OUT1024"};
    QCOMPARE(*portTables.outputEntry(1, 1024), last);
    QCOMPARE(portTables.inputEntry(1, 7)->shortName, QByteArray("IN7"));
    // Entry 0 and the other routers stay empty.
    QCOMPARE(*portTables.inputEntry(1, 0), InputEntry{});
    QCOMPARE(*portTables.outputEntry(1, 0), OutputEntry{});
    QCOMPARE(*portTables.inputEntry(2, 1), InputEntry{});
    QCOMPARE(*portTables.outputEntry(0, 5), OutputEntry{});
    // With the defaults no entry is assigned and each physical number equals the entry's own, so
    // nothing can clash.
    QVERIFY(!findFirstDuplicate(portTables));

    // A second call restores whatever was changed.
    portTables.inputEntry(1, 1)->name = "Camera";
    portTables.inputEntry(1, 1)->assigned = true;
    portTables.outputEntry(1, 1024)->physical = 3;
    resetRouterTables(portTables, 1);
    QCOMPARE(*portTables.inputEntry(1, 1), first);
    QCOMPARE(*portTables.outputEntry(1, 1024), last);
}

void TestTables::boundsAreRefused()
{
    // Routers 0 to 8 and entries 0 to 1024 are within bounds. Anything outside yields a null
    // pointer, so each limit is tried from both sides or just beyond it.
    PortTables portTables;
    QVERIFY(!portTables.inputEntry(9, 1));
    QVERIFY(!portTables.inputEntry(-1, 1));
    QVERIFY(!portTables.outputEntry(1, 1025));
    QVERIFY(!portTables.outputEntry(1, -1));
    QVERIFY(portTables.inputEntry(8, 1024));
    // The reset reports a refused router through its return value: 9 is one past the last router,
    // 8 is still accepted.
    QVERIFY(!resetRouterTables(portTables, 9));
    QVERIFY(resetRouterTables(portTables, 8));
    // The list builders refuse a router the tables refuse (they used to read through null).
    for (int router : {9, -1}) {
        QVERIFY(!inputListFile(portTables, router));
        QVERIFY(!outputListFile(portTables, router));
    }
    // Router 0 was not reset, but it lies within the bounds, so the builder still returns a list
    // for it.
    QVERIFY(inputListFile(portTables, 0));
}

void TestTables::duplicates_data()
{
    // Test data is stored by copy, which a unique_ptr does not allow. The shared pointer also
    // keeps each row's tables alive when g moves on to the next row.
    QTest::addColumn<std::shared_ptr<PortTables>>("portTables");
    QTest::addColumn<QString>("message"); // empty: no report
    // The expected report ends with the two entry numbers, lower one first, joined by a slash and
    // a space, as in "3/ 7". Each row adds its own pair.
    const QString source = QStringLiteral(
        "The same physical source with the same level profile cannot be assigned more than once "
        "on the same router.  Details Below:\nRouter # 1\nRecord #'s ");
    const QString destination = QStringLiteral(
        "The same physical destination cannot be assigned more than once on the same router.  "
        "Details Below:\nRouter # 1\nRecord #'s ");

    std::shared_ptr<PortTables> g = routerWith({}, {});
    QTest::newRow("defaults") << g << QString();

    // Both inputs are assigned and share physical 3, but index 7 of the levels, which is level 8,
    // differs. Inputs clash only when physical and all levels agree.
    g = routerWith({3, 7}, {});
    g->inputEntry(1, 7)->physical = 3;
    g->inputEntry(1, 7)->levels[7] = false;
    QTest::newRow("level 8 differs") << g << QString();

    // Entry 7 matches entry 3 in physical and levels but is not assigned, so it does not count as
    // a partner.
    g = routerWith({3}, {});
    g->inputEntry(1, 7)->physical = 3;
    QTest::newRow("one side unassigned") << g << QString();

    // Names are not part of the comparison: both entries are called "Input 3", yet their physical
    // numbers stay 3 and 7.
    g = routerWith({3, 7}, {});
    g->inputEntry(1, 7)->name = g->inputEntry(1, 3)->name;
    QTest::newRow("equal names, different physical") << g << QString();

    g = routerWith({3, 7}, {});
    g->inputEntry(1, 7)->physical = 3;
    QTest::newRow("inputs 3 and 7") << g << source + QStringLiteral("3/ 7");

    // Outputs have no level profile, so an equal physical number is enough: entries 5 and 9 both
    // point to 5.
    g = routerWith({}, {5, 9});
    g->outputEntry(1, 9)->physical = 5;
    QTest::newRow("outputs 5 and 9") << g << destination + QStringLiteral("5/ 9");

    // Inputs and outputs clash at the same entry numbers here, so only the order of the search
    // decides which report comes out. The input side wins.
    g = routerWith({4, 6}, {4, 6});
    g->inputEntry(1, 6)->physical = 4;
    g->outputEntry(1, 6)->physical = 4;
    QTest::newRow("both sides 4 and 6: source first") << g << source + QStringLiteral("4/ 6");

    // The output pair is complete at entry 5, earlier than the input pair at entry 8, yet the
    // inputs are reported. A search ordered by the higher number of a pair would give 3/ 5.
    g = routerWith({2, 8}, {3, 5});
    g->inputEntry(1, 8)->physical = 2;
    g->outputEntry(1, 5)->physical = 3;
    QTest::newRow("inputs 2/8 before outputs 3/5") << g << source + QStringLiteral("2/ 8");

    // Three entries share physical 1000: 10 and 20 by the lines below, and 1000 by its default.
    // The pairs 10/ 1000 and 20/ 1000 would match too, but the lowest pair is reported, whatever
    // order the entries were assigned in.
    g = routerWith({1000, 10, 20}, {});
    g->inputEntry(1, 20)->physical = 1000;
    g->inputEntry(1, 10)->physical = 1000;
    QTest::newRow("lowest entry with its lowest partner") << g << source + QStringLiteral("10/ 20");

    // The last entry is a partner like any other, on either side.
    g = routerWith({1, 1024}, {});
    g->inputEntry(1, 1024)->physical = 1;
    QTest::newRow("inputs 1 and 1024") << g << source + QStringLiteral("1/ 1024");
    g = routerWith({}, {1, 1024});
    g->outputEntry(1, 1024)->physical = 1;
    QTest::newRow("outputs 1 and 1024") << g << destination + QStringLiteral("1/ 1024");

    g = routerWith({}, {});
    // On routers 0 and 2, entries 0 to 2 are all made to clash with one another, so a search
    // straying beyond router 1 would report something.
    for (PortTables *other = g.get(); int r : {0, 2}) {
        for (int n : {0, 1, 2}) {
            other->inputEntry(r, n)->assigned = true;
            other->inputEntry(r, n)->physical = 1;
        }
    }
    g->inputEntry(1, 0)->assigned = true;
    g->inputEntry(1, 0)->physical = 1;
    // The reset leaves entry 0 empty, so its levels are switched on to equal the defaults of entry
    // 1. Without this a differing profile alone could explain why the pair 0 and 1 is not
    // reported.
    g->inputEntry(1, 0)->levels.fill(true);
    g->inputEntry(1, 1)->assigned = true;
    QTest::newRow("entry 0 and other routers never examined") << g << QString();
}

void TestTables::duplicates()
{
    QFETCH(std::shared_ptr<PortTables>, portTables);
    QFETCH(QString, message);
    const std::optional<Duplicate> found = findFirstDuplicate(*portTables);
    // An empty message column stands for a row that must find nothing, so presence is compared
    // first and the text only when there is a result.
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
    // Without a duplicate the search runs to the end and calls back with 1, 2 and so on up to
    // 1024. Inputs and outputs of one number share a single call.
    QCOMPARE(counts.size(), 1024);
    QCOMPARE(counts.first(), 1);
    QCOMPARE(counts.last(), 1024);

    counts.clear();
    // Inputs 2 and 8 clash, which is found while entry 2 is being examined. The callback has then
    // been called with 1 and 2, and the search stops there.
    const auto dup = routerWith({2, 8}, {});
    dup->inputEntry(1, 8)->physical = 2;
    findFirstDuplicate(*dup, [&](int count) { counts.append(count); });
    QCOMPARE(counts, (QList<int>{1, 2}));
}

void TestTables::listLines()
{
    const auto portTables = routerWith({}, {});
    // Flags are written as #TRUE# or #FALSE#, texts in quotes and numbers bare. The line carries
    // no line ending; that is added when the file is built.
    QCOMPARE(inputListLine(*portTables->inputEntry(1, 1)),
             QByteArray("#FALSE#,\"1.ICO\",\"Input 1\",1,\"IN1\",#TRUE#,#TRUE#,#TRUE#,#TRUE#,"
                        "#TRUE#,#TRUE#,#TRUE#,#TRUE#"));
    QCOMPARE(outputListLine(*portTables->outputEntry(1, 1)),
             QByteArray("#FALSE#,\"1.ICO\",\"Output 1\",1,\"OUT1\""));
    // Empty texts keep their quotes and a negative number keeps its sign, so the line still has
    // five fields.
    OutputEntry odd{true, "", "", -5, "x"};
    QCOMPARE(outputListLine(odd), QByteArray("#TRUE#,\"\",\"\",-5,\"x\""));
}

void TestTables::onlyInputAssigned()
{
    QTemporaryDir dir;
    const auto portTables = routerWith({5}, {});
    QVERIFY(!writeListFiles(*portTables, dir.path()));
    const std::optional<QByteArray> file = fileBytes(dir.filePath(QStringLiteral("RT-IN1.LST")));
    QVERIFY(file);
    QVERIFY(file->endsWith("\r\n"));
    // Removing the final newline keeps split from returning an empty 1025th element. The carriage
    // return stays at the end of each line and is checked below.
    const QList<QByteArray> lines = file->chopped(1).split('\n');
    QCOMPARE(lines.size(), 1024);
    for (int n = 1; n <= 1024; ++n) {
        const QByteArray &line = lines[n - 1];
        QVERIFY(line.endsWith('\r'));
        QCOMPARE(line.startsWith("#TRUE#,"), n == 5);
        // Five fields come before the levels and eight levels follow, which makes 13. Counting
        // commas works because the default texts contain none.
        QCOMPARE(line.count(',') + 1, 13);
    }
    QCOMPARE(lines[4], inputListLine(*portTables->inputEntry(1, 5)) + '\r');
    // A side without any assigned entry gets no file at all, rather than one full of unassigned
    // lines.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("RT-OUT1.LST"))));
}

void TestTables::onlyOutputAssigned()
{
    QTemporaryDir dir;
    // The last entry is the assigned one, so a check for assigned entries that stopped early would
    // write no file.
    const auto portTables = routerWith({}, {1024});
    // Into a folder that is not there yet: it is made first.
    const QString folder = dir.filePath(QStringLiteral("made/here"));
    QVERIFY(!writeListFiles(*portTables, folder));
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("RT-IN1.LST"))));
    QByteArray expected;
    for (int n = 1; n <= 1024; ++n) {
        // The QByteArray in the middle is needed for the sum to compile, since two plain character
        // pointers cannot be added. Entry 1024 gives #TRUE#,"1.ICO","Output 1024",1024,"OUT1024".
        expected += (n == 1024 ? "#TRUE#" : "#FALSE#") + QByteArray(",\"1.ICO\",\"Output ") +
                    QByteArray::number(n) + "\"," + QByteArray::number(n) + ",\"OUT" +
                    QByteArray::number(n) + "\"\r\n";
    }
    QCOMPARE(fileBytes(QDir(folder).filePath(QStringLiteral("RT-OUT1.LST"))), expected);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
}

void TestTables::longerOldFileReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RT-IN1.LST"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // This makes 3000 lines of 50 bytes, 150,000 bytes in all, which is more than the new list
    // needs. Writing over the old file without shortening it would leave old lines at the end.
    for (int n = 0; n < 3000; ++n) {
        old.write("old line that is rather longer than any real one\r\n");
    }
    // Closing flushes the buffered lines and releases the file before it is replaced; on Windows
    // an open handle could block that.
    old.close();
    const auto portTables = routerWith({1}, {});
    QVERIFY(!writeListFiles(*portTables, dir.path()));
    QCOMPARE(fileBytes(path), inputListFile(*portTables, 1));
    QCOMPARE(fileBytes(path)->count('\n'), 1024);
}

void TestTables::unwritableFiles()
{
    // The output file's name is taken by a folder: the input file is finished and stays, the
    // output fails with its name, and no temporary file is left behind.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("RT-OUT1.LST")));
    const auto portTables = routerWith({1}, {1});
    const std::optional<ListFileFailure> failure = writeListFiles(*portTables, dir.path());
    QVERIFY(failure);
    // The failure names the file with the platform's own separators, so the expected path is
    // converted before comparing.
    QCOMPARE(failure->file, QDir::toNativeSeparators(dir.filePath(QStringLiteral("RT-OUT1.LST"))));
    QVERIFY(!failure->reason.isEmpty());
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("RT-IN1.LST"))), inputListFile(*portTables, 1));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{QStringLiteral("RT-IN1.LST"), QStringLiteral("RT-OUT1.LST")}));

    // A folder that cannot exist: the first file fails, nothing is created.
    const auto none = writeListFiles(*portTables, dir.filePath(QStringLiteral("RT-IN1.LST/sub")));
    // By now RT-IN1.LST is a plain file written by the first call, so no folder can be made
    // beneath it. This part relies on that call having succeeded for the input side.
    QVERIFY(none);
    QVERIFY(none->file.endsWith(QStringLiteral("RT-IN1.LST")));
}

void TestTables::listFileOnFullDisk()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    // The disk is declared after the temporary folder that holds it, so it is destroyed first,
    // before that folder is removed.
    testsupport::TestDisk disk(dir.filePath(QStringLiteral("disk")),
                               testsupport::TestDisk::Kind::Small);
    // Where such a disk cannot be set up, the test is skipped with the reason instead of failing.
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    const QString folder = disk.path();
    // An old list file stays whole when the new one (about 90 KB) does not fit.
    const QString path = inputListPath(folder, 1);
    QVERIFY(testsupport::writeFile(path, "old\r\n"));
    const auto portTables = routerWith({1}, {});
    const std::optional<ListFileFailure> failure = writeListFiles(*portTables, folder);
    QVERIFY(failure);
    QCOMPARE(failure->file, path);
    QCOMPARE(failure->reason, testsupport::diskFullReason());
    QCOMPARE(fileBytes(path), QByteArray("old\r\n"));
    // Hidden entries are listed as well, so a leftover temporary file with a hidden name would
    // also show up here.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("RT-IN1.LST")});
}

void TestTables::oneSeparatorInPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    // Regression: a drive's root as the folder gave "Q:\\Source.txt".
#if defined(Q_OS_WIN)
    QTest::newRow("drive root") << QStringLiteral("Q:/") << QStringLiteral("Q:\\Source.txt");
    QTest::newRow("drive root, native")
        << QStringLiteral("Q:\\") << QStringLiteral("Q:\\Source.txt");
    QTest::newRow("folder") << QStringLiteral("C:/Panels")
                            << QStringLiteral("C:\\Panels\\Source.txt");
#else
    // The root already ends in its separator, so adding another one would give "//Source.txt".
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/Source.txt");
    QTest::newRow("folder") << QStringLiteral("/srv/panel")
                            << QStringLiteral("/srv/panel/Source.txt");
    QTest::newRow("folder with its separator")
        << QStringLiteral("/srv/panel/") << QStringLiteral("/srv/panel/Source.txt");
#endif
}

void TestTables::oneSeparatorInPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    // The rows name folders that the test does not create; just the joined text is compared.
    QCOMPARE(fileInFolder(folder, QStringLiteral("Source.txt")), path);
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
