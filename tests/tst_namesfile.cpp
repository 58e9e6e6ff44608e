/*
 * Checks how received bytes become the contents of a names file and how the receive buffer is kept
 * within a bound. A carriage return ends a line and is written as CR LF; without one there is no
 * file at all, which is not the same as an empty file.
 */
#include "core/namesfile.h"

#include <QTest>

#include <optional>

class TestNamesFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contents_data();
    void contents();
    void boundedBuffer();
};

void TestNamesFile::contents_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<std::optional<QByteArray>>("file");
    using F = std::optional<QByteArray>;
    QTest::newRow("empty buffer") << QByteArray() << F();
    QTest::newRow("no carriage return") << QByteArray("Camera 1\n") << F();
    QTest::newRow("lone carriage return") << QByteArray("\r") << F(QByteArray("\r\n"));
    QTest::newRow("replies end with CR") << QByteArray("A\rB\r") << F(QByteArray("A\r\nB\r\n"));
    // The LF after the first CR belongs to the next line and comes out as "\nB". The LF after the
    // last CR is unfinished text and is left out.
    QTest::newRow("replies end with CR LF: later lines keep the LF")
        << QByteArray("A\r\nB\r\n") << F(QByteArray("A\r\n\nB\r\n"));
    QTest::newRow("text after the last CR is left out")
        << QByteArray("A\rpartial") << F(QByteArray("A\r\n"));
    QTest::newRow("two CRs give an empty line")
        << QByteArray("A\r\rB\r") << F(QByteArray("A\r\n\r\nB\r\n"));
    // The lengths are given because the first byte is zero, where a plain C string would end.
    QTest::newRow("bytes kept as they came")
        << QByteArray("\0\xff<b>\r", 6) << F(QByteArray("\0\xff<b>\r\n", 7));
}

void TestNamesFile::contents()
{
    QFETCH(QByteArray, buffer);
    QFETCH(std::optional<QByteArray>, file);
    QCOMPARE(namesFileContents(buffer), file);
}

void TestNamesFile::boundedBuffer()
{
    QByteArray buffer;
    QVERIFY(!appendBounded(buffer, "0123456789", 16));
    // Reaching 16 exactly is still within the bound, so nothing is dropped.
    QVERIFY(!appendBounded(buffer, "abcdef", 16));
    QCOMPARE(buffer, QByteArray("0123456789abcdef"));
    // Past the bound the oldest bytes go, down to half of it; the newest are kept in order.
    QVERIFY(appendBounded(buffer, "XY", 16));
    QCOMPARE(buffer, QByteArray("abcdefXY"));
}

QTEST_APPLESS_MAIN(TestNamesFile)
#include "tst_namesfile.moc"
