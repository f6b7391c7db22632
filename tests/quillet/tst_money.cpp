/*
 * Checks that Money parses decimal text into exact amounts and shows them two ways: toString drops
 * trailing zeros, and toFixed rounds to a given count of decimals. It also checks that adding and
 * comparing amounts gives exact results with no binary rounding drift, and that Money::Overflow is
 * thrown instead of a wrong total. parseAndShow runs once for each row of parseAndShow_data, so
 * every row is its own case and its name appears in failures. Invalid text gives an empty
 * optional, and those rows leave the display columns empty because parseAndShow returns before
 * reading them.
 */
#include "quillet/core/money.h"

#include <QTest>

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseAndShow_data()
    {
        // The columns are text, valid, shown and fixed2, and every newRow below must stream its
        // values in that same order and with these types.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("typed") << "100" << true << "100"
                               << "100.00";
        QTest::newRow("formatted") << "100.00" << true << "100"
                                   << "100.00";
        QTest::newRow("fraction") << "1250.50" << true << "1250.5"
                                  << "1250.50";
        QTest::newRow("negative") << "-20.00" << true << "-20"
                                  << "-20.00";
        QTest::newRow("blanks around") << " 7.5 " << true << "7.5"
                                       << "7.50";
        QTest::newRow("leading point") << ".5" << true << "0.5"
                                       << "0.50";
        QTest::newRow("trailing point") << "5." << true << "5"
                                        << "5.00";
        QTest::newRow("plus sign") << "+3" << true << "3"
                                   << "3.00";
        QTest::newRow("exponent") << "1.5e3" << true << "1500"
                                  << "1500.00";
        // 15e-3 is 0.015, so toFixed(2) has to round at a third decimal of 5, and it gives 0.02.
        QTest::newRow("negative exponent") << "15e-3" << true << "0.015"
                                           << "0.02";
        // Halves round away from zero rather than to even: -0.005 becomes -0.01, not -0.00.
        QTest::newRow("rounds half away") << "-0.005" << true << "-0.005"
                                          << "-0.01";
        // -0.001 rounds to zero, and the fixed form is then "0.00" with no minus sign, although
        // toString still shows the negative value.
        QTest::newRow("tiny rounds to zero") << "-0.001" << true << "-0.001"
                                             << "0.00";
        QTest::newRow("fifteen digits") << "999999999999999" << true << "999999999999999"
                                        << "999999999999999.00";
        // 22 integer digits plus two decimals are accepted, and because the text already has two
        // decimals, toFixed(2) returns it unchanged.
        QTest::newRow("25 characters") << "1234567890123456789012.12" << true << "1234567890123456789012.12"
                                       << "1234567890123456789012.12";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("only sign") << "-" << false << ""
                                   << "";
        QTest::newRow("only point") << "." << false << ""
                                    << "";
        QTest::newRow("two points") << "1.2.3" << false << ""
                                    << "";
        QTest::newRow("letters") << "12a" << false << ""
                                 << "";
        // A comma is not taken as digit grouping, so the whole text is refused rather than read as
        // 1.
        QTest::newRow("thousands separator") << "1,000" << false << ""
                                             << "";
        QTest::newRow("inner minus") << "1-2" << false << ""
                                     << "";
        // Forty-five nines are refused at parse time, while the 38 nines in
        // overflowIsAnErrorNotAWrongTotal still parse.
        QTest::newRow("far too large") << QString(45, QLatin1Char('9')) << false << ""
                                       << "";
    }

    void parseAndShow()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, shown);
        QFETCH(QString, fixed2);
        const std::optional<Money> m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        // Invalid rows stop here, so their empty shown and fixed2 values are never compared.
        if (!valid)
            return;
        QCOMPARE(m->toString(), shown);
        QCOMPARE(m->toFixed(2), fixed2);
    }

    void arithmeticIsExact()
    {
        // The optional is dereferenced without a check, so every literal given to m must be one
        // that parses.
        const auto m = [](const char* t) { return *Money::parse(QString::fromLatin1(t)); };
        // In binary double arithmetic 0.1 + 0.2 is not exactly 0.3; here the sum must print as
        // exactly "0.3".
        QCOMPARE((m("0.1") + m("0.2")).toString(), QStringLiteral("0.3"));
        QCOMPARE((m("0.3") - m("0.1")).toFixed(2), QStringLiteral("0.20"));
        QCOMPARE((m("100") + m("100.00")).toString(), QStringLiteral("200"));
        QCOMPARE((m("100") - m("120")).toFixed(2), QStringLiteral("-20.00"));
        Money sum;
        // Ten thousand additions of 0.01 must come to exactly 100, with no drift building up along
        // the way.
        for (int i = 0; i < 10000; ++i)
            sum += m("0.01");
        QCOMPARE(sum.toString(), QStringLiteral("100"));
        QVERIFY(m("20") < m("100"));
        QVERIFY(m("-5") < m("0.001"));
        // Equality ignores how many decimals were written, so 1.10 and 1.1 are the same amount.
        QVERIFY(m("1.10") == m("1.1"));
    }

    void overflowIsAnErrorNotAWrongTotal()
    {
        // Thirty-eight nines is a valid amount, but doubling it goes past the range, so the sum
        // must throw rather than wrap.
        const Money big = *Money::parse(QString(38, QLatin1Char('9')));
        QVERIFY_THROWS_EXCEPTION(Money::Overflow, big + big);
        // Rescaling a huge value to many decimals overflows too, and is reported.
        QVERIFY_THROWS_EXCEPTION(Money::Overflow, big + *Money::parse(QStringLiteral("0.000000000000000001")));
        // The lowest amount is the negative of the highest: one unit below it is an overflow,
        // not a value that cannot be shown.
        const Money lowest = *Money::parse(QStringLiteral("-170141183460469231731687303715884105727"));
        QCOMPARE(lowest.toString(), QStringLiteral("-170141183460469231731687303715884105727"));
        // Both ways of going one unit below the lowest amount are checked: subtracting 1 here, and
        // adding -1 on the next line.
        QVERIFY_THROWS_EXCEPTION(Money::Overflow, lowest - *Money::parse(QStringLiteral("1")));
        QVERIFY_THROWS_EXCEPTION(Money::Overflow, lowest + *Money::parse(QStringLiteral("-1")));
    }
};

// This runs the tests without creating an application object, since the Money checks need no
// widgets or event loop.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
