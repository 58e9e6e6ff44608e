#include "core/commands.h"

#include <QTest>

namespace {

QByteArray request(const char *flags, const char *source, const char *destination)
{
    QByteArray text = QByteArray("C ") + flags + source + destination;
    return text.leftJustified(kTakeRequestLength, ' ');
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readRequests();
    void take_data();
    void take();
    void composedRequest();
};

void TestCommands::readRequests()
{
    QCOMPARE(readSourceRequest(12), QByteArray("\x2E\x52\x53\x31\x32\x0D"));
    QCOMPARE(readDestinationRequest(1024), QByteArray(".RD1024\r"));
    QCOMPARE(readSourceRequest(1), QByteArray(".RS1\r"));
}

void TestCommands::take_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("levels 1-3, 5 to 10")
        << request("11100000", "0005", "0010") << QByteArray(".SVAB10,5\r");
    QTest::newRow("all levels") << request("11111111", "1024", "0001")
                                << QByteArray(".SVABCDEFG1,1024\r");
    QTest::newRow("no level") << request("00000000", "0005", "0010") << QByteArray(".S10,5\r");
    QTest::newRow("level 1 only") << request("10000000", "1024", "0001")
                                  << QByteArray(".SV1,1024\r");
    QTest::newRow("start-up defaults")
        << request("11100000", "0001", "0001") << QByteArray(".SVAB1,1\r");
    QTest::newRow("letters in level order")
        << request("00000101", "0002", "0003") << QByteArray(".SEG3,2\r");
    QTest::newRow("flag other than 1 is off")
        << request("1 x0A001", "0002", "0003") << QByteArray(".SVG3,2\r");
    QTest::newRow("blank fields read 0")
        << request("10000000", "    ", "    ") << QByteArray(".SV0,0\r");
    QTest::newRow("equal source and destination")
        << request("01000000", "0007", "0007") << QByteArray(".SA7,7\r");
    QTest::newRow("short request") << QByteArray("C 1") << QByteArray(".SV0,0\r");
    QTest::newRow("digits then letter")
        << request("10000000", "12ab", "  3 ") << QByteArray(".SV3,12\r");
    QTest::newRow("fraction rounds to even")
        << request("10000000", "2.5 ", "3.5 ") << QByteArray(".SV4,2\r");
    QTest::newRow("exponent that fits")
        << request("10000000", "1E3 ", "0002") << QByteArray(".SV2,1000\r");
    // A value that does not fit 16 bits must not wrap onto the wire: no command at all.
    QTest::newRow("source beyond 16 bits") << request("10000000", "9E99", "0002") << QByteArray();
    QTest::newRow("destination below 16 bits")
        << request("10000000", "0001", "-9E9") << QByteArray();
    QTest::newRow("just past 32767") << request("10000000", "4E4 ", "0001") << QByteArray();
}

void TestCommands::take()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, command);
    QCOMPARE(takeCommand(request), command);
}

void TestCommands::composedRequest()
{
    const std::array<bool, kLevelCount> levels = {true,  true,  true,  false,
                                                  false, false, false, true};
    QCOMPARE(composeTakeRequest(levels, "0005", "0010"),
             QByteArray("C 1110000100050010").leftJustified(35, ' '));
    // Longer texts are cut at four characters, shorter ones leave their field blank.
    const QByteArray odd = composeTakeRequest(levels, "123456", "7");
    QCOMPARE(odd.size(), kTakeRequestLength);
    QCOMPARE(odd.mid(10, 8), QByteArray("12347   "));
    QCOMPARE(composeTakeRequest(levels, "", "").mid(10, 8), QByteArray(8, ' '));
}

QTEST_APPLESS_MAIN(TestCommands)
#include "tst_commands.moc"
