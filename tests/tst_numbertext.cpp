/*
 * Checks conversions from text to numbers against tables of cases: a lenient reader whose result
 * is rounded to 32 bits, digits typed one by one into a numbered list, and a strict reader for
 * option values. Each test fetches its rows by column name from the function of the same name
 * ending in _data, so the two must be changed together. Refusals have a marker of their own, an
 * empty optional or -1, which keeps them apart from a real zero.
 */
#include "core/numbertext.h"

#include <QTest>

#include <optional>

class TestNumberText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portText_data();
    void portText();
    void typedDigits_data();
    void typedDigits();
    void wholeNumbers_data();
    void wholeNumbers();
};

void TestNumberText::portText_data()
{
    // Port boxes: sign, digits, fraction, spaces skipped anywhere, ties to even.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint32>>("port");
    QTest::newRow("plain") << QStringLiteral("23") << std::optional<qint32>(23);
    QTest::newRow("digits then letters") << QStringLiteral("23abc") << std::optional<qint32>(23);
    QTest::newRow("spaces between digits") << QStringLiteral(" 2 3 ") << std::optional<qint32>(23);
    // Text without a leading number reads as 0, not as an empty optional: that is kept for numbers
    // outside 32 bits.
    QTest::newRow("empty") << QString() << std::optional<qint32>(0);
    QTest::newRow("starts with a letter") << QStringLiteral("x23") << std::optional<qint32>(0);
    // Only ties to even give 22 here and 24 in the next row: rounding halves up would give 23
    // here, cutting the fraction off would give 23 there.
    QTest::newRow("half goes down to even") << QStringLiteral("22.5") << std::optional<qint32>(22);
    QTest::newRow("half goes up to even") << QStringLiteral("23.5") << std::optional<qint32>(24);
    QTest::newRow("more than half") << QStringLiteral("22.51") << std::optional<qint32>(23);
    QTest::newRow("fraction only") << QStringLiteral(".6") << std::optional<qint32>(1);
    QTest::newRow("negative") << QStringLiteral("-7") << std::optional<qint32>(-7);
    QTest::newRow("plus sign") << QStringLiteral("+8") << std::optional<qint32>(8);
    QTest::newRow("second point stops") << QStringLiteral("1.2.3") << std::optional<qint32>(1);
    QTest::newRow("no exponent in ports") << QStringLiteral("1e3") << std::optional<qint32>(1);
    QTest::newRow("sign alone") << QStringLiteral("-") << std::optional<qint32>(0);
    QTest::newRow("largest Long") << QStringLiteral("2147483647")
                                  << std::optional<qint32>(INT32_MAX);
    QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << std::optional<qint32>();
    QTest::newRow("smallest Long")
        << QStringLiteral("-2147483648") << std::optional<qint32>(INT32_MIN);
    QTest::newRow("below 32 bits") << QStringLiteral("-2147483649") << std::optional<qint32>();
    // 400 nines exceed the largest double, about 1.8e308, yet must end as out of range just as
    // 2147483648 does.
    QTest::newRow("far beyond") << QString(400, u'9') << std::optional<qint32>();
    QTest::newRow("far below one")
        << QStringLiteral("0.") + QString(400, u'0') + u'7' << std::optional<qint32>(0);
}

void TestNumberText::portText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint32>, port);
    QCOMPARE(roundToInt32(readNumberPrefix(text)), port);
}

void TestNumberText::typedDigits_data()
{
    // Digits typed into a list of 0001 to 1024, one after another within the type-ahead time.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("picked"); // after each digit; 0: nothing picked, -1: past it
    QTest::newRow("one digit") << QStringLiteral("5") << QList<int>{5};
    QTest::newRow("three digits") << QStringLiteral("123") << QList<int>{1, 12, 123};
    QTest::newRow("leading zero") << QStringLiteral("0123") << QList<int>{0, 1, 12, 123};
    QTest::newRow("zeros then a digit") << QStringLiteral("0005") << QList<int>{0, 0, 0, 5};
    QTest::newRow("the last number") << QStringLiteral("1024") << QList<int>{1, 10, 102, 1024};
    // A number past the list picked another one ("1025" 0005, "2000" 0200, "12345" 0045), and a
    // take then routed the wrong source.
    QTest::newRow("just past the last") << QStringLiteral("1025") << QList<int>{1, 10, 102, -1};
    QTest::newRow("two thousand") << QStringLiteral("2000") << QList<int>{2, 20, 200, -1};
    // 1234 is already past 1024, and a fifth digit keeps it there: the typing does not start again
    // at 5.
    QTest::newRow("past the last, then more")
        << QStringLiteral("12345") << QList<int>{1, 12, 123, -1, -1};
    // Leading zeros use up no room: after 0001 the 7 still makes 17.
    QTest::newRow("leading zeros before a fifth digit")
        << QStringLiteral("00017") << QList<int>{0, 0, 0, 1, 17};
}

void TestNumberText::typedDigits()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, picked);
    QString digits;
    for (qsizetype at = 0; at < typed.size(); ++at) {
        const TypedNumber step = typeDigit(digits, typed[at], 1024);
        // pastTheList is asked first, since value_or(0) alone would show a missing number as
        // nothing picked.
        QCOMPARE(step.pastTheList ? -1 : step.number.value_or(0), picked[at]);
        // The digits returned are handed in with the next one, so a row is checked as one run of
        // typing.
        digits = step.digits;
    }
}

void TestNumberText::wholeNumbers_data()
{
    // Option values: digits only, nine at most, within the range given (here 5 to 100).
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // -1: refused
    QTest::newRow("the lowest") << QStringLiteral("5") << 5;
    QTest::newRow("the highest") << QStringLiteral("100") << 100;
    // Leading zeros count towards the nine: one more zero leaves the value at 12 but is refused.
    QTest::newRow("nine digits") << QStringLiteral("000000012") << 12;
    QTest::newRow("ten digits") << QStringLiteral("0000000012") << -1;
    QTest::newRow("below") << QStringLiteral("4") << -1;
    QTest::newRow("above") << QStringLiteral("101") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("a sign") << QStringLiteral("+7") << -1;
}

void TestNumberText::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(wholeNumber(text, 5, 100).value_or(-1), number);
    // Zero is no different: an empty text is not one.
    if (text.isEmpty()) {
        // With 5 as the lowest value an empty text read as 0 would be refused anyway; a range from
        // 0 shows the difference.
        QCOMPARE(wholeNumber(text, 0, 100), std::nullopt);
    }
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
