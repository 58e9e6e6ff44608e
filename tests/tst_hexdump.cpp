/*
 * Checks two conversions of raw bytes for display: hexDump into upper-case hex codes, and
 * trafficText into Unicode text. Table rows pin chosen codes and edge cases through one comparison
 * each, while everyByte builds its expectation independently for a long input. The tests share no
 * state, so they can run in any order.
 */
#include "core/hexdump.h"

#include <QTest>

class TestHexDump : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dump_data();
    void dump();
    void everyByte();
    void trafficText_data();
    void trafficText();
};

void TestHexDump::dump_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Built by count, since a QByteArray made from the literal "\0" would be empty.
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
    QCOMPARE(hexDump(text), expected);
}

void TestHexDump::everyByte()
{
    // Past the 32,766 characters a 16-bit counter could reach, and every code 0 to 255.
    QByteArray text;
    for (int i = 0; i < 40000; ++i) {
        // The codes cycle: 40000 is 156 full rounds of 256 plus the codes 0 to 63.
        text += static_cast<char>(i % 256);
    }
    // Each code exactly as written: upper case, no leading zero, two spaces after it.
    QByteArray expected;
    for (const char ch : text) {
        // Where char is signed, code 255 would be -1 without the cast and would not give FF.
        expected += QByteArray::number(static_cast<unsigned char>(ch), 16).toUpper() + "  ";
    }
    QCOMPARE(hexDump(text), expected);
}

void TestHexDump::trafficText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The explicit length 5 keeps the trailing NUL in the input.
    QTest::newRow("ASCII and control codes")
        << QByteArray("OK\r\n\0", 5) << QStringLiteral("OK\r\n\u0000");
    QTest::newRow("euro, quotes, dashes, ellipsis")
        << QByteArray("\x80\x91\x92\x93\x94\x96\x97\x85")
        << QStringLiteral("\u20AC\u2018\u2019\u201C\u201D\u2013\u2014\u2026");
    QTest::newRow("the last of the range")
        << QByteArray("\x9C\x9E\x9F") << QStringLiteral("\u0153\u017E\u0178");
    // Windows-1252 assigns these five no character, so 0x81 becomes U+0081.
    QTest::newRow("undefined codes stay as they were")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("Latin-1 above")
        << QByteArray("\xA0\xE9\xFF") << QStringLiteral("\u00A0\u00E9\u00FF");
}

void TestHexDump::trafficText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::trafficText(bytes), text);
}

QTEST_APPLESS_MAIN(TestHexDump)
#include "tst_hexdump.moc"
