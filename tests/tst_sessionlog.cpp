#include "core/filewriter.h"
#include "core/hexdump.h"
#include "core/sessionlog.h"
#include "core/version.h"
#include "files.h"
#include "trywait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

using namespace testsupport;

namespace {

// A session log opened in a temporary folder of its own.
struct OpenedLog
{
    // Passes path and the address of why to open(), so both must be declared before log; members
    // are built in the order they are declared. If the open fails, log is null and why holds the
    // reason.
    OpenedLog()
        : path(dir.filePath(QStringLiteral("session.log"))), log(SessionLog::open(path, &why))
    {}

    // Comes first so that it is destroyed last: the log has let go of its file by the time the
    // folder is removed.
    QTemporaryDir dir;
    QString path;
    QString why;
    std::unique_ptr<SessionLog> log;
};

struct MessageCount
{
    qint64 written = 0;
    qint64 dropped = 0;
};

// The message lines in a log and the files it moved its older lines to, and the lines its
// "not logged" lines say were turned away for a slow disk.
MessageCount countMessages(const QString &path)
{
    MessageCount count;
    for (int older = 0; older <= SessionLog::kOlderFiles; ++older) {
        const std::optional<QByteArray> bytes =
            fileBytes(older == 0 ? path : path + u'.' + QString::number(older));
        for (const QByteArray &line : bytes.value_or(QByteArray()).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 3 && fields[2] == "message") {
                ++count.written;
            } else if (fields.size() > 3 && fields[2] == "not logged" &&
                       fields[3].contains(" from ") && fields[3].endsWith("caught up")) {
                count.dropped += fields[3].split(' ').constFirst().toLongLong();
            }
        }
    }
    return count;
}

} // namespace

class TestSessionLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapesRoundTrip_data();
    void escapesRoundTrip();
    void lowerCaseEscapesRead();
    void brokenLinesAreRefused_data();
    void brokenLinesAreRefused();
    void trafficAndEventLines();
    void linesReachTheFileWhileItIsOpen_data();
    void linesReachTheFileWhileItIsOpen();
    void rotatesAtTheFileBound();
    void aLineLongerThanTheBoundHasAFile();
    void openingLineSaysWhatRuns();
    void unloggedTrafficIsSaidWhenTheSecondEnds();
    void eachSecondHasItsOwnBound();
    void receivedTrafficGivesWayFirst();
    void floodIsCountedNotLogged();
    void stalledDiskHoldsABoundedQueue();
    void linesTurnedAwayAreSaidAtTheClose();
    void removedLogIsMadeAgain();
    void replacedLogIsTold_data();
    void replacedLogIsTold();
    void heldLogGoesOnPastItsBound();
    void controlCharactersEscaped();
    void missingFolderIsRefused();
    void onlyPlainFilesAreLogs();
    void failedWriteIsToldOnce();
};

void TestSessionLog::escapesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("command") << QByteArray(".RS1\r") << QByteArray(".RS1\\r");
    QTest::newRow("reply") << QByteArray("Camera 1\r\n") << QByteArray("Camera 1\\r\\n");
    QTest::newRow("backslash and tab") << QByteArray("a\\b\tc") << QByteArray("a\\\\b\\tc");
    // The length is given because the data starts with a NUL, which would otherwise make it empty.
    QTest::newRow("NUL, DEL, high bytes")
        << QByteArray("\0\x7F\x80\xE9\xFF", 5) << QByteArray("\\x00\\x7F\\x80\\xE9\\xFF");
    // All 256 values, so that no byte lacks an escape that can be undone. The empty text in its
    // row tells the test to skip the exact comparison and check just the round trip.
    QByteArray every;
    for (int code = 0; code < 256; ++code) {
        every += char(code);
    }
    QTest::newRow("every byte") << every << QByteArray();
}

void TestSessionLog::lowerCaseEscapesRead()
{
    // The log writes its codes in capitals; a log edited by hand may not.
    QCOMPARE(logTextBytes("\\xaf\\x0a\\xF0"), std::optional<QByteArray>("\xAF\x0A\xF0"));
}

void TestSessionLog::escapesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    const QByteArray escaped = escapedLogText(bytes);
    if (!text.isEmpty()) {
        QCOMPARE(escaped, text);
    }
    // One event stays one line, and one field.
    QVERIFY(!escaped.contains('\n') && !escaped.contains('\r') && !escaped.contains('\t'));
    // Reading the escaped text back must give the very same bytes, which a replay of the log
    // relies on.
    QCOMPARE(logTextBytes(escaped), std::optional<QByteArray>(bytes));
}

void TestSessionLog::brokenLinesAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no fields") << QByteArray("hello");
    QTest::newRow("no event") << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23");
    QTest::newRow("received, no text")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived");
    QTest::newRow("lone backslash")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\tsent\tab\\\t61  62  ");
    QTest::newRow("short hex escape")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\t\\x4\t4  ");
    QTest::newRow("signed hex escape")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\t\\x+4\t4  ");
    QTest::newRow("no time") << QByteArray("\ttcp 127.0.0.1:23\tsent\tx\t78  ");
    QTest::newRow("no link") << QByteArray("2026-12-25 10:00:00.000\t\tsent\tx\t78  ");
    QTest::newRow("not hex digits")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\t\\xzz\t4  ");
    QTest::newRow("one hex digit, one not")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\t\\x0z\t4  ");
    // A byte the log escapes, standing raw in the text.
    QTest::newRow("raw DEL") << QByteArray(
        "2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\ta\x7F\t61  7F  ");
    QTest::newRow("raw control byte")
        << QByteArray("2026-12-25 10:00:00.000\ttcp 127.0.0.1:23\treceived\ta\x01\t61  1  ");
}

void TestSessionLog::brokenLinesAreRefused()
{
    QFETCH(QByteArray, line);
    QVERIFY(!parseLogLine(line));
}

void TestSessionLog::trafficAndEventLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.log"));
    QVERIFY(writeFile(path, "an older line\n"));
    QString why;
    auto log = SessionLog::open(path, &why);
    QVERIFY2(log, qPrintable(why));
    const QString link = QStringLiteral("tcp 127.0.0.1:23");
    log->traffic(link, LogDirection::Sent, ".SVAB10,5\r");
    log->traffic(link, LogDirection::Received, QByteArray("OK\r\n\0\xFF", 6));
    log->writeEvent(link, LogEvent::Message, QStringLiteral("two\nlines"));
    log.reset(); // everything asked for is written

    const QList<QByteArray> lines = fileBytes(path)->split('\n');
    QCOMPARE(lines.size(), 5); // the older line stays: the log appends
    QCOMPARE(lines[0], QByteArray("an older line"));
    const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    for (int i = 1; i <= 3; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        QVERIFY2(time.match(QString::fromLatin1(fields[0])).hasMatch(), lines[i].constData());
        QCOMPARE(fields[1], link.toUtf8());
    }
    QCOMPARE(lines[1].split('\t').mid(2),
             (QList<QByteArray>{"sent", ".SVAB10,5\\r", hexDump(".SVAB10,5\r")}));
    QCOMPARE(lines[2].split('\t').mid(2),
             (QList<QByteArray>{"received", "OK\\r\\n\\x00\\xFF", "4F  4B  D  A  0  FF  "}));
    QCOMPARE(lines[3].split('\t').mid(2), (QList<QByteArray>{"message", "two\\nlines"}));
    const std::optional<LogRecord> received = parseLogLine(lines[2]);
    QVERIFY(received);
    QCOMPARE(received->bytes, QByteArray("OK\r\n\0\xFF", 6));
}

// What a crash would keep: the lines are in the file while the log is still open, whether one
// came alone or a router trickles on without a pause.
void TestSessionLog::linesReachTheFileWhileItIsOpen_data()
{
    QTest::addColumn<int>("intervalMs"); // 0: one line only
    QTest::newRow("one line") << 0;
    QTest::newRow("a trickle every 10 ms") << 10;
}

void TestSessionLog::linesReachTheFileWhileItIsOpen()
{
    QFETCH(int, intervalMs);
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    const QString link = QStringLiteral("tcp 127.0.0.1:23");
    opened.log->traffic(link, LogDirection::Received, "first");
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this,
            [&] { opened.log->traffic(link, LogDirection::Received, "more"); });
    if (intervalMs > 0) {
        trickle.start(intervalMs);
    }
    TRY_VERIFY(fileBytes(opened.path).value_or(QByteArray()).contains("\treceived\tfirst\t"));
    trickle.stop();
}

void TestSessionLog::rotatesAtTheFileBound()
{
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    constexpr qint64 kBound = 4096;
    log->setFileBound(kBound);
    // Enough for the oldest to be moved on several times.
    for (int i = 0; i < 1000; ++i) {
        log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("number %1").arg(i));
    }
    log.reset();
    for (const QString &name : {QStringLiteral("session.log"), QStringLiteral("session.log.1"),
                                QStringLiteral("session.log.4")}) {
        const std::optional<QByteArray> bytes = fileBytes(dir.filePath(name));
        QVERIFY2(bytes, qPrintable(name));
        QVERIFY2(bytes->size() <= kBound, qPrintable(name));
        QVERIFY2(bytes->endsWith('\n'), qPrintable(name)); // lines are never split
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("session.log.5"))));
    QVERIFY(fileBytes(path)->endsWith("\tmessage\tnumber 999\n"));
    // The older files hold the lines just before, in order.
    const QList<QByteArray> newer = fileBytes(path)->split('\n');
    const QList<QByteArray> older = fileBytes(path + QStringLiteral(".1"))->split('\n');
    const int first = newer.constFirst().split(' ').constLast().toInt();
    QVERIFY(older[older.size() - 2].endsWith(" " + QByteArray::number(first - 1)));
}

void TestSessionLog::aLineLongerThanTheBoundHasAFile()
{
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    log->setFileBound(100);
    const QString longDetail(300, u'x');
    log->writeEvent(QStringLiteral("-"), LogEvent::Message, longDetail);
    TRY_VERIFY(fileBytes(path).value_or(QByteArray()).endsWith(longDetail.toUtf8() + '\n'));
    log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("short"));
    log.reset();
    QVERIFY(fileBytes(path)->endsWith("\tmessage\tshort\n"));
    QCOMPARE(fileBytes(path)->count('\n'), 1);
    const std::optional<QByteArray> older = fileBytes(path + QStringLiteral(".1"));
    QVERIFY(older);
    QCOMPARE(older->count('\n'), 1);
    QVERIFY(older->endsWith(longDetail.toUtf8() + '\n'));
}

void TestSessionLog::openingLineSaysWhatRuns()
{
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    log->writeOpened(QStringLiteral("rtrctl"), {QStringLiteral("take"), QStringLiteral("1")},
                     QStringLiteral("link tcp 127.0.0.1:23"));
    log->writeOpened(QStringLiteral("rtrpanel"), {});
    log.reset();
    const QList<QByteArray> lines = fileBytes(path)->split('\n');
    QCOMPARE(
        lines[0].split('\t').mid(2),
        (QList<QByteArray>{"log opened", "rtrctl " + QByteArray(kVersionText) +
                                             "; command line: take 1; link tcp 127.0.0.1:23"}));
    QCOMPARE(lines[1].split('\t').mid(2),
             (QList<QByteArray>{"log opened",
                                "rtrpanel " + QByteArray(kVersionText) + "; command line: "}));
}

void TestSessionLog::unloggedTrafficIsSaidWhenTheSecondEnds()
{
    // Traffic past the second's bound by one chunk, then silence: the count is written without
    // more traffic. Each chunk's line takes over a quarter of the bound, so the fourth goes
    // unlogged; they are given early in a second, so that all four fall in it.
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    const QByteArray chunk(64 * 1024, 'N');
    testsupport::waitUntil([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 300; }, 2000);
    for (int i = 0; i < 4; ++i) {
        log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Received, chunk);
    }
    TRY_VERIFY(
        fileBytes(path)
            .value_or(QByteArray())
            .contains("\t" + QByteArray::number(chunk.size()) + " bytes received, not logged\n"));
}

void TestSessionLog::eachSecondHasItsOwnBound()
{
    // A second past its bound does not keep the next one from logging.
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    const QByteArray chunk(64 * 1024, 'N');
    const qint64 first = QDateTime::currentMSecsSinceEpoch() / 1000;
    for (int i = 0; i < 8; ++i) {
        log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Received, chunk);
    }
    testsupport::waitUntil([first] { return QDateTime::currentMSecsSinceEpoch() / 1000 > first; },
                           3000);
    const QByteArray next(64 * 1024, 'S'); // more than what was left of the first second's room
    log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Received, next);
    log.reset();
    QVERIFY(fileBytes(path)->contains("\treceived\t" + next + '\t'));
}

void TestSessionLog::receivedTrafficGivesWayFirst()
{
    // While the disk stalls, what waits is bounded: received traffic gives way at half the
    // bound, what the panel sent and its events only at the whole of it.
    setSyncDelay(std::chrono::seconds(1));
    const auto restore = qScopeGuard([] { setSyncDelay(std::chrono::milliseconds(0)); });
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    const QString big(1024 * 1024, u'x');
    constexpr int kBig = 5; // past half the bound, within the whole
    for (int i = 0; i < kBig; ++i) {
        log->writeEvent(QStringLiteral("-"), LogEvent::Message, big);
    }
    log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Received, "late reply");
    log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Sent, "late command");
    setSyncDelay(std::chrono::milliseconds(0));
    log.reset();
    const QByteArray file = *fileBytes(path);
    QCOMPARE(file.count("\tmessage\t" + big.toUtf8() + '\n'), kBig);
    QVERIFY(file.contains("\tsent\tlate command\t"));
    QVERIFY(!file.contains("late reply"));
}

void TestSessionLog::floodIsCountedNotLogged()
{
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    // 4 MiB in one go: far past a second's bound, however slow the machine.
    // Regression: under a flood the operator's own commands went unlogged too.
    const QByteArray chunk(4096, 'N');
    constexpr int kChunks = 1024;
    constexpr int kEvery = 32;
    for (int i = 0; i < kChunks; ++i) {
        log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Received, chunk);
        // One command in every 32 chunks, so 32 commands are spread over the whole flood.
        if (i % kEvery == 0) {
            log->traffic(QStringLiteral("tcp 127.0.0.1:23"), LogDirection::Sent,
                         ".SVAB" + QByteArray::number(i) + ",1\r");
        }
    }
    log.reset();
    qint64 logged = 0;
    qint64 counted = 0;
    int sent = 0;
    QMap<QByteArray, qint64> receivedEachSecond;
    for (const QByteArray &line : fileBytes(path)->split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 3 && fields[2] == "received") {
            // A received line stands for one whole chunk, as a chunk is either logged in full or
            // counted.
            logged += chunk.size();
            // The first 19 characters are the date and time down to the second. Here the length of
            // the line itself is added, plus its line feed, because the bound is on what goes into
            // the file.
            receivedEachSecond[fields[0].left(19)] += line.size() + 1;
        } else if (fields.size() > 3 && fields[2] == "sent") {
            // Checks the order as well as the presence: the sent line numbered n must come from
            // chunk n times 32.
            QCOMPARE(fields[3], ".SVAB" + QByteArray::number(sent * kEvery) + ",1\\r");
            ++sent;
        } else if (fields.size() > 3 && fields[2] == "not logged") {
            QVERIFY2(fields[3].endsWith(" bytes received, not logged"), fields[3].constData());
            counted += fields[3].split(' ').constFirst().toLongLong();
        }
    }
    QCOMPARE(sent, kChunks / kEvery);
    QVERIFY(logged > 0);
    // 1024 chunks of 4096 bytes make 4,194,304 bytes, and each of them must be either logged or in
    // a count.
    QCOMPARE(logged + counted, qint64(kChunks) * chunk.size());
    // The bound holds for each second of the clock, not for a second from the last count.
    for (auto second = receivedEachSecond.cbegin(); second != receivedEachSecond.cend(); ++second) {
        QVERIFY2(second.value() <= SessionLog::kSecondBound, second.key().constData());
    }
}

void TestSessionLog::stalledDiskHoldsABoundedQueue()
{
    // Regression: what waited for a stalled disk had no bound, so the panel grew as long as the
    // stall lasted. Lines past the bound are counted, and one line says so once the disk caught up.
    setSyncDelay(std::chrono::milliseconds(300));
    const auto restore = qScopeGuard([] { setSyncDelay(std::chrono::milliseconds(0)); });
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    const QString big(1024 * 1024, u'x');
    constexpr int kBig = 12;
    for (int i = 0; i < kBig; ++i) {
        log->writeEvent(QStringLiteral("-"), LogEvent::Message, big);
    }
    // The disk comes back: what waited is written, and the next line finds room.
    setSyncDelay(std::chrono::milliseconds(0));
    int probes = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("probe"));
            ++probes;
            return fileBytes(path)->contains("caught up");
        },
        20000));
    log.reset();
    const MessageCount count = countMessages(path);
    QVERIFY(count.dropped > 0);
    QCOMPARE(count.written + count.dropped, qint64(kBig + probes));
}

void TestSessionLog::linesTurnedAwayAreSaidAtTheClose()
{
    // Regression: lines the full queue turned away were only told by a line that came after
    // them; a log closed before then lost them without a word.
    setSyncDelay(std::chrono::milliseconds(300));
    const auto restore = qScopeGuard([] { setSyncDelay(std::chrono::milliseconds(0)); });
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    const QString big(1024 * 1024, u'x');
    constexpr int kBig = 12;
    for (int i = 0; i < kBig; ++i) {
        opened.log->writeEvent(QStringLiteral("-"), LogEvent::Message, big);
    }
    opened.log.reset();
    const MessageCount count = countMessages(opened.path);
    QVERIFY(count.dropped > 0);
    QCOMPARE(count.written + count.dropped, qint64(kBig));
}

void TestSessionLog::removedLogIsMadeAgain()
{
    // Regression: after its folder was emptied, lines went into the removed file unseen.
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("before"));
    TRY_VERIFY(fileBytes(path)->contains("before"));
    if (!QFile::remove(path)) {
        // Windows keeps a file that is open from being removed.
        QSKIP("the system keeps the open log from being removed");
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("after"));
            return fileBytes(path).value_or(QByteArray()).contains("after");
        },
        10000));
    log.reset();
    QVERIFY2(fileBytes(path)->contains("\tlog opened\tagain: the log was no longer at its path\n"),
             fileBytes(path)->constData());
}

void TestSessionLog::replacedLogIsTold_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder in its place")
        << true << QStringLiteral("a folder stands at the log's path now");
    QTest::newRow("another file in its place")
        << false
        << QStringLiteral("another file stands at the log's path now, not the log it wrote");
}

void TestSessionLog::replacedLogIsTold()
{
    // Regression: the log went on into the removed file (12,851 bytes in 6 s), not a word.
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    QSignalSpy failed(log.get(), &SessionLog::failed);
    log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("before"));
    TRY_VERIFY(fileBytes(path)->contains("before"));
    if (!QFile::remove(path)) {
        QSKIP("the system keeps the open log from being removed");
    }
    QVERIFY(folder ? QDir().mkdir(path) : writeFile(path, "another program's\n"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("after"));
            return !failed.isEmpty();
        },
        10000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.constFirst().at(0).toString(), reason);
    if (!folder) {
        QCOMPARE(fileBytes(path), QByteArray("another program's\n"));
    }
}

void TestSessionLog::heldLogGoesOnPastItsBound()
{
    // Regression (Windows): a rotation while another program held the log ended the log.
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("first"));
    TRY_VERIFY(fileBytes(path)->contains("first"));
    HeldFile held(path, HeldFile::Sharing::ReadWrite);
    if (!held.isHeld()) {
        QSKIP(qPrintable(held.whyNot()));
    }
    QSignalSpy failed(log.get(), &SessionLog::failed);
    log->setFileBound(4096);
    for (int i = 0; i < 100; ++i) {
        log->writeEvent(QStringLiteral("-"), LogEvent::Message, QStringLiteral("number %1").arg(i));
    }
    TRY_VERIFY(fileBytes(path)->contains("number 99"));
    QVERIFY(failed.isEmpty());
    QCOMPARE(fileBytes(path)->count("could not be moved"), 1);
}

void TestSessionLog::controlCharactersEscaped()
{
    // A reason or a folder's name with ESC or BEL in it must not drive the terminal that shows
    // the log.
    OpenedLog opened;
    QVERIFY2(opened.log, qPrintable(opened.why));
    auto &[dir, path, why, log] = opened;
    log->writeEvent(QStringLiteral("-"), LogEvent::FileFailed,
                    QStringLiteral("/srv/\x1b[31mred\a/Source.txt: Caf\u00e9"));
    // A link named after a device path given on a command line forged a "sent" line of its own.
    const QString forged =
        QStringLiteral("serial 1 /tmp/x\n2027-01-01 00:00:00.000\tforged\tsent\tFAKE");
    log->writeEvent(forged, LogEvent::PortOpened);
    log->traffic(forged, LogDirection::Received, "ok");
    log.reset();
    const QByteArray text = *fileBytes(path);
    QVERIFY2(text.contains("\tfile failed\t/srv/\\x1B[31mred\\x07/Source.txt: Caf\xc3\xa9\n"),
             text.constData());
    const QByteArray link = "\tserial 1 /tmp/x\\n2027-01-01 00:00:00.000\\tforged\\tsent\\tFAKE\t";
    QVERIFY2(text.contains(link + "port opened\n") && text.contains(link + "received\tok\t"),
             text.constData());
    QVERIFY(!text.contains("\nforged") && !text.contains("\n2027-01-01"));
}

void TestSessionLog::missingFolderIsRefused()
{
    QTemporaryDir dir;
    QString why;
    // The parent folder is not created: open() returns null and gives the reason.
    QVERIFY(!SessionLog::open(dir.filePath(QStringLiteral("no such folder/session.log")), &why));
    QCOMPARE(why, noSuchFolderReason());
}

void TestSessionLog::onlyPlainFilesAreLogs()
{
    // A named pipe with no reader held the window at start-up.
#if defined(Q_OS_WIN)
    QSKIP("no named pipes in the file system here");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe to write blocks until someone reads it, so open() has to turn the path down
    // without getting stuck there.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    QString why;
    QVERIFY(!SessionLog::open(path, &why));
    QCOMPARE(why, QStringLiteral("it is not a plain file"));
#endif
}

void TestSessionLog::failedWriteIsToldOnce()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("small")));
    TestDisk disk(dir.filePath(QStringLiteral("small")), TestDisk::Kind::Small);
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    QString why;
    auto log = SessionLog::open(QDir(disk.path()).filePath(QStringLiteral("session.log")), &why);
    QVERIFY2(log, qPrintable(why));
    QSignalSpy failed(log.get(), &SessionLog::failed);
    // Events are never dropped by the flood bound, so these fill the disk.
    const QString detail(1000, u'x');
    for (int i = 0; i < 200; ++i) {
        log->writeEvent(QStringLiteral("-"), LogEvent::Message, detail);
    }
    TRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.constFirst().constFirst().toString(), diskFullReason());
    log->writeEvent(QStringLiteral("-"), LogEvent::Message, detail);
    // Once the writer has taken that line, a second report would be on its way.
    TRY_COMPARE(log->unwritten(), 0);
    testsupport::runDueEvents();
    QCOMPARE(failed.size(), 1);
    // Regression: the full disk left half a line, which a replay then refused.
    log.reset();
    QVERIFY(fileBytes(QDir(disk.path()).filePath(QStringLiteral("session.log")))->endsWith('\n'));
}

// The signals and waits need an event loop, but nothing is shown on screen.
QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
