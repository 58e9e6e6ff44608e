/*
 * Checks the request counter of a names download and the wording of its end report by plain calls,
 * with no timer, link or written file. One NamesDownload serves both kinds: start sets the counter
 * they share and marks the kind as running, and a tick answers the next request or, past the end,
 * nothing, which ends that kind's run. The same object remembers which failures a run has told,
 * until a new start. Apart from it, reportDownloadEnd turns the outcome of a run, handed over as
 * plain values, into the log's texts and the operator's sentence.
 */
#include "core/downloadend.h"
#include "core/namesdownload.h"

#include <QTest>

using Kind = NamesDownload::Kind;

class TestNamesRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestsAndEnd_data();
    void requestsAndEnd();
    void failuresToldOncePerRun();
    void dropToldOnlyToRunningRuns();
    void endReported_data();
    void endReported();
};

void TestNamesRun::requestsAndEnd_data()
{
    // A script of steps: "S<first" starts the source run at list index first ("D<first" the
    // destination run); "S>end" is a tick of the source run with the end list at index end. Each
    // tick answers the request it sends, or "end" when the run finished.
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArrayList>("answers");
    // Indexes 0 to 2 ask for the numbers 1 to 3. The end takes a fourth tick, which finds the
    // counter at 3, past index 2.
    QTest::newRow("three names") << QByteArrayList{"S<0", "S>2", "S>2", "S>2", "S>2"}
                                 << QByteArrayList{".RS1", ".RS2", ".RS3", "end"};
    QTest::newRow("destination names")
        << QByteArrayList{"D<4", "D>5", "D>5", "D>5"} << QByteArrayList{".RD5", ".RD6", "end"};
    // Start index 5 is already past end index 2, so the first tick ends the run and no request is
    // made.
    QTest::newRow("end before start") << QByteArrayList{"S<5", "S>2"} << QByteArrayList{"end"};
    // A start is allowed while the kind is running: it puts the counter back to index 0, and .RS1
    // is asked again.
    QTest::newRow("restart during a run")
        << QByteArrayList{"S<0", "S>9", "S>9", "S<0", "S>1", "S>1", "S>1"}
        << QByteArrayList{".RS1", ".RS2", ".RS1", ".RS2", "end"};
    // The end index is passed anew with each tick, so a change counts at once: index 2 is still
    // asked, index 3 is not.
    QTest::newRow("end moved during a run") << QByteArrayList{"S<0", "S>49", "S>49", "S>2", "S>2"}
                                            << QByteArrayList{".RS1", ".RS2", ".RS3", "end"};
    // After three requests the counter is at 3 and the end drops to 0. The run must end when the
    // counter is past the end, not only when it meets it, or it would go on.
    QTest::newRow("end moved below the counter")
        << QByteArrayList{"S<0", "S>49", "S>49", "S>49", "S>0"}
        << QByteArrayList{".RS1", ".RS2", ".RS3", "end"};
    // Starting the second kind restarts the one counter; each kind stops at its own end.
    QTest::newRow("both lists on one counter")
        << QByteArrayList{"S<0", "S>3", "S>3", "D<0", "S>3", "D>5",
                          "S>3", "D>5", "S>3", "D>5", "D>5"}
        << QByteArrayList{".RS1", ".RS2", ".RS1", ".RD2", ".RS3", ".RD4", "end", ".RD6", "end"};
    // Index 1022 is number 1023 and index 1023 is number 1024; the third tick, at index 1024, ends
    // the run.
    QTest::newRow("the last number, 1024") << QByteArrayList{"S<1022", "S>1023", "S>1023", "S>1023"}
                                           << QByteArrayList{".RS1023", ".RS1024", "end"};
    QTest::newRow("start at 1024")
        << QByteArrayList{"D<1023", "D>1023", "D>1023"} << QByteArrayList{".RD1024", "end"};
}

void TestNamesRun::requestsAndEnd()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArrayList, answers);
    NamesDownload names;
    QByteArrayList got;
    for (const QByteArray &step : steps) {
        const Kind kind = step.startsWith('S') ? Kind::Source : Kind::Destination;
        const int number = step.mid(2).toInt();
        if (step.at(1) == '<') {
            // Starting makes no request, so a start step adds nothing to the answers.
            names.start(kind, number);
            QVERIFY(names.running(kind));
            continue;
        }
        // A tick that ends a run uses up a number too. In "both lists on one counter" the source
        // run ends at number 5, so the destination's next request is .RD6 and .RD5 is never asked.
        const std::optional<QByteArray> request = names.tick(kind, number);
        // The run is over in the same call that gives no request, not one tick later.
        QCOMPARE(names.running(kind), request.has_value());
        if (request) {
            // The carriage return is checked here and then cut off, so the table can do without
            // it.
            QVERIFY(request->endsWith('\r'));
            got.append(request->chopped(1));
        } else {
            got.append("end");
        }
    }
    QCOMPARE(got, answers);
}

void TestNamesRun::failuresToldOncePerRun()
{
    NamesDownload names;
    names.start(Kind::Source, 0);
    QVERIFY(names.sendFailed(Kind::Source));
    QVERIFY(!names.sendFailed(Kind::Source));
    // Send and read failures are remembered apart: having told the one does not silence the other.
    QVERIFY(names.readFailed(Kind::Source));
    QVERIFY(!names.readFailed(Kind::Source));
    // The other kind has its own run; a new start tells again.
    names.start(Kind::Destination, 0);
    QVERIFY(names.sendFailed(Kind::Destination));
    names.start(Kind::Source, 0);
    QVERIFY(names.sendFailed(Kind::Source));
    QVERIFY(names.readFailed(Kind::Source));
}

void TestNamesRun::dropToldOnlyToRunningRuns()
{
    NamesDownload names;
    // With no run started there is nobody to tell.
    QVERIFY(!names.dataDropped());
    names.start(Kind::Source, 0);
    QVERIFY(names.dataDropped());
    QVERIFY(!names.dataDropped());
    // The source run has been told already; the new destination run has not, so the next drop is
    // told again.
    names.start(Kind::Destination, 0);
    QVERIFY(names.dataDropped());
    // An end of -1 lies below the lowest index, 0, so a single tick ends the run wherever the
    // counter stands.
    QVERIFY(!names.tick(Kind::Destination, -1));
    QVERIFY(!names.tick(Kind::Source, -1));
    names.start(Kind::Source, 0);
    QVERIFY(names.dataDropped());
}

// This main makes no application object, so a test added here cannot count on an event loop.
QTEST_APPLESS_MAIN(TestNamesRun)
#include "tst_namesdownload.moc"

void TestNamesRun::endReported_data()
{
    // Rows give their values in the order of these columns. The number of names asked is no
    // column: endReported fixes it at 3.
    QTest::addColumn<int>("cameBack");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("error");
    QTest::addColumn<PathEntry>("left");
    // The file's log event ("" for none) and what the operator is told ("" for nothing).
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("told");
    // Serves three columns: no error, no file event, nothing told.
    const QString none;
    QTest::newRow("all came") << 3 << false << none << PathEntry::Nothing
                              << QStringLiteral("file written") << none;
    // While waiting is set, even a full count gives neither a file event nor a sentence.
    QTest::newRow("all came, old file held")
        << 3 << true << none << PathEntry::Nothing << none << none;
    QTest::newRow("fewer") << 1 << false << none << PathEntry::Nothing
                           << QStringLiteral("file written")
                           << QStringLiteral("The download asked for 3 names and 1 came back, "
                                             "each ended by a carriage return. S.txt holds them.");
    QTest::newRow("none") << 0 << false << none << PathEntry::Nothing << QStringLiteral("no file")
                          << QStringLiteral("The download asked for 3 names and 0 came back, "
                                            "each ended by a carriage return. No file was "
                                            "written.");
    // With no name back, what stands at the path chooses the wording: nothing, a file from before,
    // or a folder.
    QTest::newRow("none, old file left")
        << 0 << false << none << PathEntry::File << QStringLiteral("no file")
        << QStringLiteral("The download asked for 3 names and 0 came back, each ended by a "
                          "carriage return. No file was written: the file at S.txt is the one "
                          "from before this download, kept as it was.");
    QTest::newRow("none, a folder there")
        << 0 << false << none << PathEntry::Folder << QStringLiteral("no file")
        << QStringLiteral("The download asked for 3 names and 0 came back, each ended by a "
                          "carriage return. No file was written: a folder stands at S.txt.");
    // The count is what came back even when it could not be written.
    QTest::newRow("failed") << 3 << false << QStringLiteral("the system's reason")
                            << PathEntry::Nothing << QStringLiteral("file failed")
                            << QStringLiteral("The names file \"S.txt\" could not be written: "
                                              "the system's reason.");
    // Two of three came back, but the sentence tells only the write error; the shortfall shows in
    // the fewer flag.
    QTest::newRow("failed, old file left")
        << 2 << false << QStringLiteral("the system's reason") << PathEntry::File
        << QStringLiteral("file failed")
        << QStringLiteral("The names file \"S.txt\" could not be written: the system's reason. "
                          "The file at that path is the one from before this download, kept as "
                          "it was.");
}

void TestNamesRun::endReported()
{
    QFETCH(int, cameBack);
    QFETCH(bool, waiting);
    QFETCH(QString, error);
    QFETCH(PathEntry, left);
    QFETCH(QString, event);
    QFETCH(QString, told);
    const DownloadReport report =
        reportDownloadEnd({QStringLiteral("S.txt"), 3, cameBack, waiting, error, left});
    QCOMPARE(report.endedDetail, QStringLiteral("3 names asked, %1 came back").arg(cameBack));
    // An absent event becomes an empty text, which is how the table writes "none".
    QCOMPARE(report.fileEvent ? QString::fromLatin1(logEventName(*report.fileEvent)) : QString(),
             event);
    QCOMPARE(report.sentence, told);
    // Both flags are worked out from the row's inputs and do not depend on each other: with an
    // error and 2 names back both are true.
    QCOMPARE(report.failed, !error.isEmpty());
    QCOMPARE(report.fewer, cameBack < 3);
}
