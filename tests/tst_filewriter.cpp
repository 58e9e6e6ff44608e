#include "core/filewriter.h"
#include "core/namesfilewriter.h"
#include "files.h"
#include "namesoracle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class TestFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesWhole();
    void linkReplacedNotFollowed();
    void leftoversOfKilledWritesGo();
    void failureNamesTheReason_data();
    void failureNamesTheReason();
    void twoWritersOneFolder();
    void cancelledWriteLetsGoOfItsFile();
    void namesFileWritten();
    void stalledStorageHoldsOnlyTheWorker();
    void namesFileGivenUpOrFinished();
    void runWithNoNamesKeepsWhatStands_data();
    void runWithNoNamesKeepsWhatStands();
    void heldFileWaitsForItsProgram();
    void heldListFileGivenUp();
    void removedButStillOpenCountsAsHeld();
    void waitingFileSafeFromOtherPanels();
    void givenUpNamesKeptBeside();
    void notSavedNames();
};

namespace {

// The worker's answers: a loaded machine (the Windows suite under Wine, every core busy) took
// more than QSignalSpy's five seconds for one.
constexpr int kWorkerAnswerMs = 30000;

// A buffer near its bound: many short lines, then a partial one.
ReceiveBuffer fullBuffer()
{
    ReceiveBuffer buffer;
    const QByteArray line("NOISE\r\n");
    QByteArray chunk;
    while (chunk.size() < 64 * 1024) {
        chunk += line;
    }
    while (buffer.size() + chunk.size() <= ReceiveBuffer::kDefaultLimit) {
        buffer.append(chunk);
    }
    buffer.append("part");
    return buffer;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

} // namespace

void TestFileWriter::replacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    QVERIFY(writeFile(path, QByteArray(5000, 'x')));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QString why;
    QVERIFY(writeFileAtomically(path, "new\r\n", &why));
    QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
#if !defined(Q_OS_WIN) // there a file takes its access from its folder
    const QFile::Permissions users = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFile::permissions(path) & ~users,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Source.txt")});
}

void TestFileWriter::linkReplacedNotFollowed()
{
    // A link planted at the file's path: the write replaces the link and leaves its target.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(target, "keep me"));
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    if (!makeSymbolicLink(target, path)) {
        QSKIP("this system or user may not make symbolic links");
    }
    QString why;
    QVERIFY(writeFileAtomically(path, "names\r\n", &why));
    QCOMPARE(fileBytes(target), QByteArray("keep me"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(fileBytes(path), QByteArray("names\r\n"));
    // It is made as a new file is, not with the link's own permissions (everyone may write one).
    const QString fresh = dir.filePath(QStringLiteral("Fresh.txt"));
    QVERIFY(writeFileAtomically(fresh, "names\r\n", &why));
    QCOMPARE(QFileInfo(path).permissions(), QFileInfo(fresh).permissions());
}

void TestFileWriter::leftoversOfKilledWritesGo()
{
    // A write killed half-way left its new file beside the target; the next write of that file
    // removes such leftovers, and nothing else.
    QTemporaryDir dir;
    const QStringList leftovers = {QStringLiteral("Source.txt.1z141z3.tmp"),
                                   QStringLiteral("Source.txt.0.tmp"),
                                   QStringLiteral("Source.txt.a9.tmp")};
    // Another file's, one of the same length's, and ones not quite of the form.
    const QStringList others = {
        QStringLiteral("Destination.txt.abc.tmp"), QStringLiteral("Target.txt.abc.tmp"),
        QStringLiteral("Source.txt.ABC.tmp"),      QStringLiteral("Source.txt.12345678.tmp"),
        QStringLiteral("Source.txt.abc.tmp.keep"), QStringLiteral("my Source.txt.abc.tmp"),
        QStringLiteral("Source.txt_abc.tmp")};
    for (const QString &name : leftovers + others) {
        QVERIFY(writeFile(dir.filePath(name), "x"));
    }
    QString why;
    QVERIFY(writeFileAtomically(dir.filePath(QStringLiteral("Source.txt")), "new\r\n", &why));
    QStringList expected = others + QStringList{QStringLiteral("Source.txt")};
    QStringList left = entries(dir.path());
    expected.sort();
    left.sort();
    QCOMPARE(left, expected);
}

void TestFileWriter::failureNamesTheReason_data()
{
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder in the file's place")
        << QStringLiteral("taken") << folderInTheWayReason();
    QTest::newRow("a folder that does not exist")
        << QStringLiteral("missing/file") << noSuchFolderReason();
}

void TestFileWriter::failureNamesTheReason()
{
    QFETCH(QString, inside);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    QString why;
    QVERIFY(!writeFileAtomically(dir.filePath(inside), "x", &why));
    QCOMPARE(why, reason);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("taken")});
}

void TestFileWriter::twoWritersOneFolder()
{
    // Regression: a second writer's clean-up removed the first one's new file while it was being
    // written, and the first one's rename then failed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    AtomicFile first;
    QString why;
    QVERIFY2(first.open(path, &why), qPrintable(why));
    QVERIFY2(first.write("first\r\n", &why), qPrintable(why));
    QVERIFY2(writeFileAtomically(path, "second\r\n", &why), qPrintable(why));
    QCOMPARE(fileBytes(path), QByteArray("second\r\n"));
    QVERIFY2(first.commit(&why), qPrintable(why));
    QCOMPARE(fileBytes(path), QByteArray("first\r\n"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Source.txt")});
}

void TestFileWriter::cancelledWriteLetsGoOfItsFile()
{
    // A write given up (a failure, a stopped download) removes its new file and lets go of it: a
    // shift of them must not use up the panel's descriptors.
    QTemporaryDir dir;
    const auto descriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System)
            .size();
    };
    const qsizetype before = descriptors();
    for (int i = 0; i < 3; ++i) {
        AtomicFile file;
        QString why;
        QVERIFY2(file.open(dir.filePath(QStringLiteral("Source.txt")), &why), qPrintable(why));
        QVERIFY2(file.write("half\r\n", &why), qPrintable(why));
        file.cancel();
        QVERIFY(!file.isOpen());
        QVERIFY(entries(dir.path()).isEmpty());
    }
#if defined(Q_OS_LINUX)
    QCOMPARE(descriptors(), before);
#else
    Q_UNUSED(before);
#endif
}

void TestFileWriter::namesFileWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    FileWorker worker;
    NamesFileWriter writer(&worker, nullptr);
    QSignalSpy finished(&writer, &NamesFileWriter::finished);
    QVERIFY(finished.isValid());

    ReceiveBuffer small;
    small.append("Camera 1\r\nCamera 2\r\n");
    writer.start(path, small);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QCOMPARE(fileBytes(path), namesFileOf(small));
    QCOMPARE(writer.lines(), 2);

    // A full buffer goes in slices; the file appears whole at the end, as one write makes it.
    const ReceiveBuffer full = fullBuffer();
    writer.start(path, full);
    QVERIFY(finished.wait(10000));
    QVERIFY(writer.error().isEmpty());
    QCOMPARE(fileBytes(path), namesFileOf(full));
    QCOMPARE(writer.lines(), namesLineCount(full));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Source.txt")});

    // No whole line: no file.
    ReceiveBuffer none;
    none.append("no line end");
    QVERIFY(QFile::remove(path));
    writer.start(path, none);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QCOMPARE(writer.lines(), 0);
    QVERIFY(entries(dir.path()).isEmpty());

    // A write that fails still counts what came back (it said 0).
    QFile blocker(dir.filePath(QStringLiteral("plain file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writer.start(dir.filePath(QStringLiteral("plain file/Source.txt")), small);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QVERIFY(!writer.error().isEmpty());
    QCOMPARE(writer.lines(), 2);
    QCOMPARE(finished.size(), 4);
}

void TestFileWriter::stalledStorageHoldsOnlyTheWorker()
{
    // Regression: the syncs ran on the window's thread, which froze as long as the storage did.
    setSyncDelay(std::chrono::seconds(1));
    const auto restore = qScopeGuard([] { setSyncDelay(std::chrono::milliseconds(0)); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    QVERIFY(writeFile(path, "Old 1\r\n"));
    FileWorker worker;
    NamesFileWriter writer(&worker, nullptr);
    QSignalSpy finished(&writer, &NamesFileWriter::finished);
    ReceiveBuffer buffer;
    buffer.append("New 1\r\n");
    QElapsedTimer clock;
    clock.start();
    writer.start(path, buffer);
    // start() came back long before the sync could: the old file is still there.
    QVERIFY(writer.busy());
    QCOMPARE(fileBytes(path), QByteArray("Old 1\r\n"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(fileBytes(path), namesFileOf(buffer));
    QVERIFY2(clock.elapsed() >= 1000, "the storage did not stall");
}

void TestFileWriter::namesFileGivenUpOrFinished()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Destination.txt"));
    const ReceiveBuffer full = fullBuffer();
    {
        FileWorker worker;
        NamesFileWriter writer(&worker, nullptr);
        QSignalSpy finished(&writer, &NamesFileWriter::finished);
        writer.start(path, full);
        writer.cancel();
        QVERIFY(!writer.busy());
        // Superseded: only the second write reports, and its file is the one that stays.
        ReceiveBuffer small;
        small.append("Monitor 1\r\n");
        writer.start(path, small);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(fileBytes(path), namesFileOf(small));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Destination.txt")});
        // A write under way when the worker goes is finished, not lost.
        writer.start(path, full);
    }
    QCOMPARE(fileBytes(path), namesFileOf(full));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Destination.txt")});
}

void TestFileWriter::runWithNoNamesKeepsWhatStands_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<PathEntry>("left");
    QTest::newRow("a file from before") << false << PathEntry::File;
    QTest::newRow("a folder in the file's place") << true << PathEntry::Folder;
}

void TestFileWriter::runWithNoNamesKeepsWhatStands()
{
    // Regression: the start of a download removed the operator's names, and a run that brought
    // none left no file at all.
    QFETCH(bool, folder);
    QFETCH(PathEntry, left);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    QVERIFY(folder ? QDir(dir.path()).mkdir(QStringLiteral("Source.txt")) : writeFile(path, "x"));
    FileWorker worker;
    NamesFileWriter writer(&worker, nullptr);
    QSignalSpy finished(&writer, &NamesFileWriter::finished);
    writer.start(path, ReceiveBuffer());
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QCOMPARE(writer.leftAtPath(), left);
    QCOMPARE(QFileInfo(path).isDir(), folder);
    if (!folder) {
        QCOMPARE(fileBytes(path), QByteArray("x"));
    }
}

// Source.txt with an old name, held by another program, and a writer for it.
struct HeldNamesFile
{
    explicit HeldNamesFile(HeldFile::Sharing sharing = HeldFile::Sharing::None)
        : path(dir.filePath(QStringLiteral("Source.txt"))), written(writeFile(path, "Old 1\r\n")),
          held(path, sharing)
    {}
    // Whether the hold is in place, or why not, for the test to skip.
    bool ready() const { return written && held.isHeld(); }
    QByteArray whyNot() const { return written ? held.whyNot().toUtf8() : "no old file"; }

    QTemporaryDir dir;
    QString path;
    bool written;
    HeldFile held;
    FileWorker worker;
    NamesFileWriter writer{&worker, nullptr};
    QSignalSpy finished{&writer, &NamesFileWriter::finished};
    QSignalSpy ended{&worker, &FileWorker::waitingFileEnded};
};

void TestFileWriter::heldFileWaitsForItsProgram()
{
    // Regression: a download whose file a spreadsheet held open was thrown away.
    HeldNamesFile file;
    if (!file.ready()) {
        QSKIP(file.whyNot().constData());
    }
    auto &[dir, path, written, held, worker, writer, finished, ended] = file;
    ReceiveBuffer first;
    first.append("New 1\r\n");
    writer.start(path, first);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QVERIFY(writer.waiting());
    QCOMPARE(writer.error(), QString());
    QCOMPARE(entries(dir.path()).size(), 2); // the new file waits beside the old one
    // The next download of the same file supersedes the one that waits: only its file stays.
    ReceiveBuffer second;
    second.append("New 2\r\n");
    writer.start(path, second);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QVERIFY(writer.waiting());
    QCOMPARE(entries(dir.path()).size(), 2);
    held.release();
    QVERIFY(ended.wait(kWorkerAnswerMs));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.constFirst().at(0).toString(), path);
    QCOMPARE(ended.constFirst().at(1).toString(), QString());
    QCOMPARE(fileBytes(path), namesFileOf(second));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Source.txt")});
}

void TestFileWriter::heldListFileGivenUp()
{
    // The files after a held one are written; the held one waits until it is given up, which
    // leaves the old file and no new one.
    QTemporaryDir dir;
    const QString held = dir.filePath(QStringLiteral("RT-IN1.LST"));
    const QString free = dir.filePath(QStringLiteral("RT-OUT1.LST"));
    QVERIFY(writeFile(held, "old"));
    HeldFile holder(held);
    if (!holder.isHeld()) {
        QSKIP(qPrintable(holder.whyNot()));
    }
    FileWorker worker;
    QSignalSpy finished(&worker, &FileWorker::finished);
    QSignalSpy givenUp(&worker, &FileWorker::waitingGivenUp);
    worker.writeFiles({{held, QByteArray("in")}, {free, QByteArray("out")}});
    QVERIFY(finished.wait(kWorkerAnswerMs));
    const auto result = finished.constFirst().at(1).value<FileWorkResult>();
    QCOMPARE(result.path, QString());
    QCOMPARE(result.waiting, QStringList{held});
    QCOMPARE(fileBytes(free), QByteArray("out"));
    worker.giveUpWaiting();
    QVERIFY(givenUp.wait(kWorkerAnswerMs));
    const auto given = givenUp.constFirst().at(0).value<std::vector<FileWorkResult>>();
    QCOMPARE(given.size(), size_t(1));
    QCOMPARE(given.front().path, held);
    QCOMPARE(given.front().error, heldFileReason());
    holder.release();
    QCOMPARE(fileBytes(held), QByteArray("old"));
    QCOMPARE(entries(dir.path()).size(), 2);
}

void TestFileWriter::removedButStillOpenCountsAsHeld()
{
    // Regression: a viewer that shares delete keeps the removed file's name until it lets go; the
    // rename failed with "Access denied", the new file was removed, and then neither was left.
    HeldNamesFile file(HeldFile::Sharing::All);
    if (!file.ready()) {
        QSKIP(file.whyNot().constData());
    }
    auto &[dir, path, written, held, worker, writer, finished, ended] = file;
    ReceiveBuffer names;
    names.append("New 1\r\n");
    worker.removeFile(path); // another program removes it
    writer.start(path, names);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QCOMPARE(writer.error(), QString());
    QVERIFY(writer.waiting());
    held.release();
    QVERIFY(ended.wait(kWorkerAnswerMs));
    QCOMPARE(ended.constFirst().at(1).toString(), QString());
    QCOMPARE(fileBytes(path), namesFileOf(names));
}

void TestFileWriter::waitingFileSafeFromOtherPanels()
{
    // Regression: another panel's clean-up at its download's start removed the file that waited.
    HeldNamesFile file;
    if (!file.ready()) {
        QSKIP(file.whyNot().constData());
    }
    auto &[dir, path, written, held, worker, writer, finished, ended] = file;
    ReceiveBuffer names;
    names.append("New 1\r\n");
    writer.start(path, names);
    QVERIFY(finished.wait(kWorkerAnswerMs));
    QVERIFY(writer.waiting());
    removeLeftoverSiblings(path);
    QCOMPARE(entries(dir.path()).size(), 2);
    held.release();
    QVERIFY(ended.wait(kWorkerAnswerMs));
    QCOMPARE(ended.constFirst().at(1).toString(), QString());
    QCOMPARE(fileBytes(path), namesFileOf(names));
}

void TestFileWriter::givenUpNamesKeptBeside()
{
    // Regression: names that waited were removed when they were given up at the close.
    HeldNamesFile file;
    if (!file.ready()) {
        QSKIP(file.whyNot().constData());
    }
    QSignalSpy givenUp(&file.worker, &FileWorker::waitingGivenUp);
    ReceiveBuffer names;
    names.append("New 1\r\n");
    file.writer.start(file.path, names);
    QVERIFY(file.finished.wait(kWorkerAnswerMs));
    QVERIFY(file.writer.waiting());
    file.worker.giveUpWaiting();
    QVERIFY(givenUp.wait(kWorkerAnswerMs));
    const auto given = givenUp.constFirst().at(0).value<std::vector<FileWorkResult>>();
    QCOMPARE(given.size(), size_t(1));
    const QString kept = given.front().kept;
    QCOMPARE(fileBytes(kept), namesFileOf(names));
    QVERIFY2(QFileInfo(kept).dir() == QDir(file.dir.path()) &&
                 QFileInfo(kept).fileName().startsWith(QStringLiteral("Source (not saved ")),
             qPrintable(kept));
    file.held.release();
    QCOMPARE(fileBytes(file.path), QByteArray("Old 1\r\n"));
}

void TestFileWriter::notSavedNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    const QDateTime when(QDate(2026, 12, 25), QTime(17, 40, 31));
    const QString first = QDir::toNativeSeparators(
        dir.filePath(QStringLiteral("Source (not saved 2026-12-25 17.40).txt")));
    QCOMPARE(notSavedSibling(path, when), first);
    QVERIFY(writeFile(first, "kept"));
    QCOMPARE(notSavedSibling(path, when), QDir::toNativeSeparators(dir.filePath(QStringLiteral(
                                              "Source (not saved 2026-12-25 17.40 2).txt"))));
}

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
