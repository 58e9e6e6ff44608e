/*
 * Pins the exact bytes of the router's read and take commands, and what the parsers for router
 * numbers and routes files accept or refuse. Except for the read requests, each test runs once per
 * row of the table in its _data function. Takes are compared as bytes, and parsed routes are first
 * written back as short text, so that a failing row shows both sides in readable form.
 */
#include "core/commands.h"
#include "core/routes.h"

#include <QTest>

namespace {

// "10100000": levels 1 and 3.
LevelSet levels(const char *flags)
{
    LevelSet set{};
    // Reads kLevelCount characters without checking for the end, so a row's flags must be written
    // out in full.
    for (int level = 0; level < kLevelCount; ++level) {
        set[level] = flags[level] == '1';
    }
    return set;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readRequests();
    void take_data();
    void take();
    void routerNumbers_data();
    void routerNumbers();
    void fieldsAsSentencesQuoteThem_data();
    void fieldsAsSentencesQuoteThem();
    void takesFiles_data();
    void takesFiles();
};

void TestCommands::readRequests()
{
    // The same text as ".RS12\r", spelled in bytes to pin the dot, the ASCII digits and the
    // closing carriage return.
    QCOMPARE(readSourceRequest(12), QByteArray("\x2E\x52\x53\x31\x32\x0D"));
    QCOMPARE(readDestinationRequest(1024), QByteArray(".RD1024\r"));
    QCOMPARE(readSourceRequest(1), QByteArray(".RS1\r"));
}

void TestCommands::take_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QByteArray>("command");
    // The row gives the source first, but the command puts the destination first: 5 to 10 ends in
    // "10,5". Level 1 is V and levels 2 to 8 are A to G, so levels 1-3 give VAB.
    QTest::newRow("levels 1-3, 5 to 10")
        << QByteArray("11100000") << 5 << 10 << QByteArray(".SVAB10,5\r");
    QTest::newRow("all levels") << QByteArray("11111111") << 1024 << 1
                                << QByteArray(".SVABCDEFG1,1024\r");
    // With no level set the letters are simply left out, and a command is still built.
    QTest::newRow("no level") << QByteArray("00000000") << 5 << 10 << QByteArray(".S10,5\r");
    QTest::newRow("level 1 only") << QByteArray("10000000") << 1024 << 1
                                  << QByteArray(".SV1,1024\r");
    QTest::newRow("letters in level order")
        << QByteArray("00000101") << 2 << 3 << QByteArray(".SEG3,2\r");
    QTest::newRow("equal source and destination")
        << QByteArray("01000000") << 7 << 7 << QByteArray(".SA7,7\r");
    // Zeros go into the command as they are: takeCommand does not check the range, so its caller
    // has to.
    QTest::newRow("nothing picked") << QByteArray("10000000") << 0 << 0 << QByteArray(".SV0,0\r");
}

void TestCommands::take()
{
    QFETCH(QByteArray, flags);
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(QByteArray, command);
    QCOMPARE(takeCommand(levels(flags.constData()), source, destination), command);
}

void TestCommands::routerNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // 0: refused
    QTest::newRow("one") << QStringLiteral("1") << 1;
    QTest::newRow("the last") << QStringLiteral("1024") << 1024;
    QTest::newRow("with a leading zero") << QStringLiteral("0012") << 12;
    // The value would be 12, but more than four digits are refused, leading zeros included.
    QTest::newRow("five digits") << QStringLiteral("00012") << 0;
    QTest::newRow("a digit and a letter") << QStringLiteral("1a") << 0;
    QTest::newRow("past the last") << QStringLiteral("1025") << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestCommands::routerNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QString why;
    const std::optional<int> read = parseRouterNumber(text, &why);
    // Zero can stand for a refusal because "0" is itself refused. The reason must be filled in
    // exactly when no number is returned.
    QCOMPARE(read.value_or(0), number);
    QCOMPARE(why.isEmpty(), number != 0);
}

void TestCommands::fieldsAsSentencesQuoteThem_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain, spaces kept") << QStringLiteral("1 2") << QStringLiteral("1 2");
    QTest::newRow("control characters")
        << QStringLiteral("a\x01\x1b\x7f") << QStringLiteral("a\\x01\\x1B\\x7F");
    // U+009F is the last character escaped; U+00A0, right after it, stays as it is.
    QTest::newRow("C1 controls, not what follows them")
        << QStringLiteral("\u0080\u009f\u00a0\u00e9") << QStringLiteral("\\x80\\x9F\u00a0\u00e9");
    QTest::newRow("32 characters whole") << QString(32, u'x') << QString(32, u'x');
    // The dots come on top of the 32 characters kept, so the result is 35 long.
    QTest::newRow("33 cut") << QString(33, u'x') << QString(32, u'x') + QStringLiteral("...");
}

void TestCommands::fieldsAsSentencesQuoteThem()
{
    QFETCH(QString, field);
    QFETCH(QString, quoted);
    QCOMPARE(fieldForSentence(field), quoted);
}

void TestCommands::takesFiles_data()
{
    // Each take as "SOURCE DESTINATION LEVELS" (levels as flags, "" for the default); a refused
    // file as the line it names, "!N".
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("takes");
    // The blank line yields no take. "1 2" names no levels, so its expected text ends after the
    // space.
    QTest::newRow("a blank first line")
        << QByteArray("\n1 2\n3 4 1,2\n") << QByteArrayList{"1 2 ", "3 4 11000000"};
    QTest::newRow("comments, tabs, CR LF")
        << QByteArray("# saved\r\n5\t6\r\n") << QByteArrayList{"5 6 "};
    // The line feeds before it put "1 2" on line kMostRoutesLines, the last one allowed; one more
    // in the next row pushes it over.
    QTest::newRow("the most lines")
        << QByteArray(kMostRoutesLines - 1, '\n') + "1 2" << QByteArrayList{"1 2 "};
    QTest::newRow("a line more") << QByteArray(kMostRoutesLines, '\n') + "1 2"
                                 << QByteArrayList{"!" + QByteArray::number(kMostRoutesLines + 1)};
    // "1 2" takes three bytes and the spaces fill the rest, so trailing spaces count towards the
    // limit.
    QTest::newRow("the longest line")
        << QByteArray("1 2") + QByteArray(kMostRouteLineLength - 3, ' ') << QByteArrayList{"1 2 "};
    QTest::newRow("a byte longer")
        << QByteArray("1 2") + QByteArray(kMostRouteLineLength - 2, ' ') << QByteArrayList{"!1"};
}

void TestCommands::takesFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, takes);
    const auto parsed = parseRoutes(file);
    QByteArrayList read;
    if (const auto *error = std::get_if<RoutesError>(&parsed)) {
        read.append("!" + QByteArray::number(error->line));
    } else {
        for (const Route &route : std::get<std::vector<Route>>(parsed)) {
            QByteArray flags;
            for (const bool level : route.levels) {
                flags += level ? '1' : '0';
            }
            // Levels equal to the default are written as nothing, so a line that spells out the
            // default set looks the same here as one that names none.
            read.append(QByteArray::number(route.source) + ' ' +
                        QByteArray::number(route.destination) + ' ' +
                        (route.levels == kDefaultLevels ? QByteArray() : flags));
        }
    }
    QCOMPARE(read, takes);
}

// No application object is created, so what is tested here has to work without one.
QTEST_APPLESS_MAIN(TestCommands)
#include "tst_commands.moc"
