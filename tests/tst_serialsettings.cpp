/*
 * Checks how serial settings turn from text into a struct and back, how they map to positions in
 * the choice lists, and which device name a port number gets. Most tests are tables: a slot builds
 * rows of input and expected result, and its partner runs once for each row. Refusals are checked
 * by their wording as well as by the empty result. No port is opened, so the tests need no
 * hardware.
 */
#include "core/serialsettings.h"
#include "links/portnames.h"

#include <QTest>

using Parity = SerialSettings::Parity;
using Stop = SerialSettings::StopBits;

class TestSerialSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: the one ending in _data fills the table for the one without
    // that ending, so rename both together.
    void parse_data();
    void parse();
    void settingsFromLists_data();
    void settingsFromLists();
    void unlistedSettingsPickNothing();
    void portDevices_data();
    void portDevices();
};

void TestSerialSettings::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QString>("complaint");
    // The enums go in as int because their columns are declared int; Qt Test asserts when a
    // value's type differs from its column's.
    auto row = [](const char *name, const char *text, int baud, Parity parity, int bits,
                  Stop stop) {
        QTest::newRow(name) << QString::fromLatin1(text) << true << baud << int(parity) << bits
                            << int(stop) << QString();
    };
    // Every column of a row must be filled, so a refused text carries zeros for the four numbers,
    // which parse() never fetches.
    auto bad = [](const char *name, const char *text, const char *complaint) {
        QTest::newRow(name) << QString::fromLatin1(text) << false << 0 << 0 << 0 << 0
                            << QString::fromLatin1(complaint);
    };
    row("design default", "9600,N,8,1", 9600, Parity::None, 8, Stop::One);
    row("odd, 7 bits, 2 stops", "300,O,7,2", 300, Parity::Odd, 7, Stop::Two);
    row("even, 6 bits, 1.5 stops", "38400,E,6,1.5", 38400, Parity::Even, 6, Stop::OneAndHalf);
    row("lower-case letter", "14400,e,8,1", 14400, Parity::Even, 8, Stop::One);
    // The trailing comma still makes four parts, the last one empty, so the complaint is about the
    // stop bits. The next row has only three parts and is refused for its separators instead.
    bad("stop bits missing", "9600,N,8,", "stop bits");
    bad("rate missing", "N,8,1", "separated by commas");
    bad("empty", "", "separated by commas");
    bad("rate not a number", "fast,N,8,1", "baud rate");
    bad("rate zero", "0,N,8,1", "baud rate");
    bad("parity unknown", "9600,X,8,1", "parity");
    row("five data bits", "1200,N,5,1", 1200, Parity::None, 5, Stop::One);
    bad("four data bits", "9600,N,4,1", "data bits");
    bad("nine data bits", "9600,N,9,1", "data bits");
    bad("three stop bits", "9600,N,8,3", "stop bits");
    bad("extra part", "9600,N,8,1,1", "separated by commas");
}

void TestSerialSettings::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QString why;
    const std::optional<SerialSettings> settings = parseSerialSettings(text, &why);
    QCOMPARE(settings.has_value(), ok);
    if (!ok) {
        QFETCH(QString, complaint);
        QVERIFY2(why.contains(complaint), qPrintable(why));
        // The reason must also quote the refused text, even when that text is empty.
        QVERIFY2(why.contains(QLatin1Char('"') + text + QLatin1Char('"')), qPrintable(why));
        // The settings are empty here, so going on to the comparisons would dereference an
        // optional without a value.
        return;
    }
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stop);
    QCOMPARE(settings->baud, baud);
    QCOMPARE(int(settings->parity), parity);
    QCOMPARE(settings->dataBits, dataBits);
    QCOMPARE(int(settings->stopBits), stop);
}

void TestSerialSettings::settingsFromLists_data()
{
    // The settings as their text, or the sentence that refuses them.
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QString>("result");
    // The indexes are in the order rate, parity, data bits, stop bits: 5 picks 9600, 0 picks N, 2
    // picks 8 and 0 picks 1.
    QTest::newRow("presets") << QList<int>{5, 0, 2, 0} << QStringLiteral("9600,N,8,1");
    QTest::newRow("6 data bits, 1.5 stops")
        << QList<int>{8, 2, 0, 1} << QStringLiteral("38400,E,6,1.5");
    QTest::newRow("first items") << QList<int>{0, 1, 1, 2} << QStringLiteral("300,O,7,2");
    // Missing stop bits leave their comma behind, so the text keeps four parts. A gap in any other
    // list drops the comma too, which leaves three parts and the complaint about commas.
    QTest::newRow("nothing picked in stops")
        << QList<int>{5, 0, 2, -1}
        << QStringLiteral("The serial settings \"9600,N,8,\" cannot be used: the stop bits must "
                          "be 1, 1.5 or 2.");
    // Each list alone with nothing picked, or an index past its end (a list changed under it).
    const QString refused = QStringLiteral("The serial settings \"%1\" cannot be used: %2.");
    const QString commas =
        QStringLiteral("they need baud rate, parity, data bits and stop bits, separated by commas");
    QTest::newRow("nothing picked in rates")
        << QList<int>{-1, 0, 2, 0} << refused.arg(QStringLiteral("N,8,1"), commas);
    QTest::newRow("nothing picked in parities")
        << QList<int>{5, -1, 2, 0} << refused.arg(QStringLiteral("9600,8,1"), commas);
    QTest::newRow("nothing picked in data bits")
        << QList<int>{5, 0, -1, 0} << refused.arg(QStringLiteral("9600,N,1"), commas);
    // The list's size is the first index past its end, and it gives the same refusal as -1.
    QTest::newRow("a rate past the list") << QList<int>{int(serialchoices::kRates.size()), 0, 2, 0}
                                          << refused.arg(QStringLiteral("N,8,1"), commas);
    QTest::newRow("nothing picked anywhere")
        << QList<int>{-1, -1, -1, -1}
        << QStringLiteral("The serial settings \"\" cannot be used: they need baud rate, parity, "
                          "data bits and stop bits, separated by commas.");
}

void TestSerialSettings::settingsFromLists()
{
    QFETCH(QList<int>, indexes);
    QFETCH(QString, result);
    QString why;
    const std::optional<SerialSettings> settings =
        listedSerialSettings({indexes[0], indexes[1], indexes[2], indexes[3]}, &why);
    // One column serves both outcomes: the settings' text if the lists gave settings, otherwise
    // the reason.
    QCOMPARE(settings ? serialSettingsText(*settings) : why, result);
    if (settings) {
        // Accepted settings must survive both ways back, from their text to an equal struct and
        // from the struct to the same four indexes.
        QCOMPARE(parseSerialSettings(result, nullptr), settings);
        const serialchoices::Positions back = listPositions(*settings);
        QCOMPARE((QList<int>{back.rate, back.parity, back.dataBits, back.stopBits}), indexes);
    }
}

void TestSerialSettings::unlistedSettingsPickNothing()
{
    // A rate or data bits the lists do not hold (set on a command line) leave those lists blank.
    SerialSettings settings;
    settings.baud = 250000;
    settings.dataBits = 9;
    const serialchoices::Positions positions = listPositions(settings);
    QCOMPARE(positions.rate, -1);
    QCOMPARE(positions.dataBits, -1);
    // The parity was left at its default, so its list still finds a position although two others
    // do not.
    QCOMPARE(positions.parity, 0);
}

void TestSerialSettings::portDevices_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
#if defined(Q_OS_LINUX)
    // The rows stand at both ends of each range: 1 to 32 count from ttyS0, 33 to 52 from ttyUSB0
    // and 53 to 72 from ttyACM0. Port 52, for example, is 52 - 33 = 19.
    QTest::newRow("COM1") << 1 << QStringLiteral("/dev/ttyS0");
    QTest::newRow("COM32") << 32 << QStringLiteral("/dev/ttyS31");
    QTest::newRow("first USB adapter") << 33 << QStringLiteral("/dev/ttyUSB0");
    QTest::newRow("last USB adapter") << 52 << QStringLiteral("/dev/ttyUSB19");
    QTest::newRow("first ACM modem") << 53 << QStringLiteral("/dev/ttyACM0");
    QTest::newRow("last ACM modem") << 72 << QStringLiteral("/dev/ttyACM19");
#endif
    // Numbers just outside 1 to 72 give an empty name on every system, so these rows stay outside
    // the Linux block.
    QTest::newRow("port 0") << 0 << QString();
    QTest::newRow("port 73") << 73 << QString();
}

void TestSerialSettings::portDevices()
{
    QFETCH(int, port);
    QFETCH(QString, device);
    QCOMPARE(defaultPortDeviceName(port), device);
}

// This main creates no application object, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestSerialSettings)
#include "tst_serialsettings.moc"
