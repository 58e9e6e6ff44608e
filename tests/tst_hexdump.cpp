#include "links/hexdump.h"

#include <QTest>

class TestHexDump : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dump_data();
    void dump();
    void everyByte();
};

void TestHexDump::dump_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("NUL is one digit") << QByteArray(1, '\0') << QByteArray("0  ");
    QTest::newRow("capital A") << QByteArray("A") << QByteArray("41  ");
    QTest::newRow("code 255") << QByteArray(1, '\xff') << QByteArray("FF  ");
    QTest::newRow("lone carriage return") << QByteArray("\r") << QByteArray("D  ");
    QTest::newRow("read request") << QByteArray(".RS1\r") << QByteArray("2E  52  53  31  D  ");
    QTest::newRow("take command") << QByteArray(".SVAB10,5\r")
                                  << QByteArray("2E  53  56  41  42  31  30  2C  35  D  ");
}

void TestHexDump::dump()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(HexDump(text), expected);
}

void TestHexDump::everyByte()
{
    // Past the 32,766 characters a 16-bit counter could reach, and every code 0 to 255.
    QByteArray text;
    for (int i = 0; i < 40000; ++i) {
        text += static_cast<char>(i % 256);
    }
    const QByteArray dump = HexDump(text);
    const QList<QByteArray> codes = dump.split(' ');
    QCOMPARE(dump.right(2), QByteArray("  "));
    QByteArrayList nonEmpty;
    for (const QByteArray &code : codes) {
        if (!code.isEmpty()) {
            nonEmpty.append(code);
        }
    }
    QCOMPARE(nonEmpty.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QCOMPARE(nonEmpty[i].toInt(nullptr, 16), static_cast<unsigned char>(text[i]));
        QCOMPARE(nonEmpty[i], nonEmpty[i].toUpper());
        QVERIFY(nonEmpty[i].size() == 1 || nonEmpty[i][0] != '0');
    }
}

QTEST_APPLESS_MAIN(TestHexDump)
#include "tst_hexdump.moc"
