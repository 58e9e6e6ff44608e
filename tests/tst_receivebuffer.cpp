#include "core/receivebuffer.h"
#include "namesoracle.h"

#include <QTest>

#include <optional>

using testsupport::heldBytes;
using testsupport::namesFileOf;
using testsupport::namesLineCount;

class TestReceiveBuffer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contents_data();
    void contents();
    void boundedBuffer();
    void bufferNamesFile_data();
    void bufferNamesFile();
    void namesAcrossBlocks();
};

void TestReceiveBuffer::contents_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<std::optional<QByteArray>>("file");
    using F = std::optional<QByteArray>;
    QTest::newRow("empty buffer") << QByteArray() << F();
    QTest::newRow("no carriage return") << QByteArray("Camera 1\n") << F();
    QTest::newRow("lone carriage return") << QByteArray("\r") << F(QByteArray("\r\n"));
    QTest::newRow("replies end with CR") << QByteArray("A\rB\r") << F(QByteArray("A\r\nB\r\n"));
    QTest::newRow("replies end with CR LF: later lines keep the LF")
        << QByteArray("A\r\nB\r\n") << F(QByteArray("A\r\n\nB\r\n"));
    QTest::newRow("text after the last CR is left out")
        << QByteArray("A\rpartial") << F(QByteArray("A\r\n"));
    QTest::newRow("two CRs give an empty line")
        << QByteArray("A\r\rB\r") << F(QByteArray("A\r\n\r\nB\r\n"));
    QTest::newRow("bytes kept as they came")
        << QByteArray("\0\xff<b>\r", 6) << F(QByteArray("\0\xff<b>\r\n", 7));
}

void TestReceiveBuffer::contents()
{
    QFETCH(QByteArray, buffer);
    QFETCH(std::optional<QByteArray>, file);
    QCOMPARE(namesFileOf(buffer), file);
}

void TestReceiveBuffer::boundedBuffer()
{
    // Blocks of 4 bytes, at most 10 held.
    ReceiveBuffer buffer(10, 4);
    QVERIFY(!buffer.append("0123456"));
    QVERIFY(!buffer.append("789"));
    QCOMPARE(heldBytes(buffer), QByteArray("0123456789"));
    QVERIFY(!buffer.dropped());
    // Past the bound whole blocks go from the oldest end; the newest bytes stay in order.
    QVERIFY(buffer.append("ab"));
    QCOMPARE(heldBytes(buffer), QByteArray("456789ab"));
    QCOMPARE(buffer.size(), 8);
    QVERIFY(buffer.dropped());
    buffer.clear();
    QVERIFY(buffer.isEmpty());
    QVERIFY(!buffer.dropped());

    // Arrivals of one byte fill one block after another.
    ReceiveBuffer many(1 << 20, 4096);
    QByteArray expected;
    for (int i = 0; i < 10000; ++i) {
        const char byte = static_cast<char>(i % 251);
        QVERIFY(!many.append(QByteArray(1, byte)));
        expected += byte;
    }
    QCOMPARE(heldBytes(many), expected);

    // A chunk of a block or more is kept as it came, not copied, between the blocks filled
    // before and after it; past the bound it goes whole, as a block does.
    ReceiveBuffer mixed(200, 16);
    const QByteArray big(40, 'B');
    QVERIFY(!mixed.append("small"));
    QVERIFY(!mixed.append(big));
    QVERIFY(!mixed.append("tail"));
    QCOMPARE(heldBytes(mixed), "small" + big + "tail");
    QCOMPARE(mixed.blocks()[1].constData(), big.constData());
    QVERIFY(mixed.append(QByteArray(190, 'C')));
    QCOMPARE(heldBytes(mixed), "tail" + QByteArray(190, 'C'));

    // A flood's 4 KiB reads are kept as they came in blocks of the default size too; a shorter
    // chunk is copied into a block.
    ReceiveBuffer flood;
    const QByteArray read(4096, 'R');
    const QByteArray shorter(4095, 'S');
    QVERIFY(!flood.append(read));
    QVERIFY(!flood.append(shorter));
    QCOMPARE(heldBytes(flood), read + shorter);
    QCOMPARE(flood.blocks().size(), size_t(2));
    QCOMPARE(flood.blocks()[0].constData(), read.constData());
    QVERIFY(flood.blocks()[1].constData() != shorter.constData());
}

void TestReceiveBuffer::bufferNamesFile_data()
{
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<qsizetype>("lines");
    using F = std::optional<QByteArray>;
    QTest::newRow("lines across blocks") << QByteArrayList{"Cam", "era 1\r\nCamera", " 2\r\nCam"}
                                         << F("Camera 1\r\n\nCamera 2\r\n") << qsizetype(2);
    QTest::newRow("no carriage return") << QByteArrayList{"abc", "def"} << F() << qsizetype(0);
    QTest::newRow("carriage return at a block's end")
        << QByteArrayList{"abcdefg\r"} << F("abcdefg\r\n") << qsizetype(1);
    // After a drop the oldest line held is a fragment: the file starts after it.
    QTest::newRow("after a drop, whole lines only")
        << QByteArrayList{"line ",   "one\r", "line ",  "two\r", "line ",
                          "three\r", "line ", "four\r", "5\r"}
        << F("line three\r\nline four\r\n5\r\n") << qsizetype(3);
    // The block after the dropped one starts with the cut line's carriage return.
    QTest::newRow("after a drop up to a line's end")
        << QByteArrayList{"xxxx", "xxxx", "\rlin", "e 2\r", "line", " 3\rl", "ine ", "4\r55", "\r"}
        << F("line 2\r\nline 3\r\nline 4\r\n55\r\n") << qsizetype(4);
    // A chunk kept whole loses a block's worth at a time: the rest of its cut line goes too.
    QTest::newRow("after a drop in a chunk kept whole")
        << QByteArrayList{"line one\rline two\r", "line three\r", "line four\r"}
        << F("line two\r\nline three\r\nline four\r\n") << qsizetype(3);
    // A dropped block that ended a line leaves a whole line first: it is kept.
    QTest::newRow("after a drop at a line's end")
        << QByteArrayList{"1234567\r", "2234567\r", "3234567\r", "4234567\r", "5234567\r"}
        << F("2234567\r\n3234567\r\n4234567\r\n5234567\r\n") << qsizetype(4);
    // Regression: a dropped block that ended on the LF of a CR LF lost the next, whole line.
    QTest::newRow("after a drop at a CR LF line end")
        << QByteArrayList{"123456\r\n", "223456\r\n", "323456\r\n", "423456\r\n", "523456\r\n"}
        << F("223456\r\n\n323456\r\n\n423456\r\n\n523456\r\n") << qsizetype(4);
    QTest::newRow("after a drop, no whole line")
        << QByteArrayList{QByteArray(40, 'a'), "bbbbbbbbb\rccccc"} << F() << qsizetype(0);
}

void TestReceiveBuffer::bufferNamesFile()
{
    QFETCH(QByteArrayList, arrivals);
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(qsizetype, lines);
    ReceiveBuffer buffer(32, 8);
    for (const QByteArray &arrival : arrivals) {
        buffer.append(arrival);
    }
    QCOMPARE(namesFileOf(buffer), file);
    QCOMPARE(namesLineCount(buffer), lines);
    if (!buffer.dropped()) {
        QCOMPARE(namesFileOf(buffer), namesFileOf(heldBytes(buffer)));
    }
}

void TestReceiveBuffer::namesAcrossBlocks()
{
    // The names as a script gets them: a line that ends at a block's end, or whose carriage
    // return starts the next block, is one name; the line feed of a CR LF is no part of one.
    ReceiveBuffer buffer(1000, 8);
    for (const QByteArray arrival : {"abcd", "efgh", "\rNam", "e 2\r", "\nLas", "t\r", "rest"}) {
        buffer.append(arrival);
    }
    NamesFileSource source(buffer);
    QCOMPARE(source.takeNames(), (QByteArrayList{"abcdefgh", "Name 2", "Last"}));
}

QTEST_APPLESS_MAIN(TestReceiveBuffer)
#include "tst_receivebuffer.moc"
