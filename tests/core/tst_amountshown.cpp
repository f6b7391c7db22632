/*
 * Checks shownAmount in its three forms (plain, grouped, currency) against a table of stored
 * texts. It then checks that parsing the plain form, and the grouped form with its commas removed,
 * gives back the same Money as the stored text. Rows cover zero and negative zero, the sign placed
 * before the currency mark, grouping in threes from the left of the point, extra decimals kept,
 * trailing zeros beyond two dropped, exponent and blank-padded input, and texts that do not parse
 * passing through unchanged.
 */
#include "quillet/core/money.h"

#include <QtTest>

// How every amount a person reads is written: two decimals, all of them when there are more,
// thousands grouped in totals and reports, and the stored text left alone when it is no number.
class TestAmountShown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("currency");
        // Each row gives the stored text and the plain, grouped and currency forms it must show;
        // the minus sign comes before the currency mark, as in -¥0.50.
        const auto row = [](const char* name, const char* s, const char* p, const char* g, const char* c) {
            QTest::newRow(name) << QString::fromUtf8(s) << QString::fromUtf8(p) << QString::fromUtf8(g)
                                << QString::fromUtf8(c);
        };
        row("whole", "3600", "3600.00", "3,600.00", "¥3,600.00");
        row("one decimal", "615.3", "615.30", "615.30", "¥615.30");
        row("total", "33775.8", "33775.80", "33,775.80", "¥33,775.80");
        row("zero", "0", "0.00", "0.00", "¥0.00");
        // Negative zero shows without a sign in every form: -0.00 becomes 0.00.
        row("negative zero", "-0.00", "0.00", "0.00", "¥0.00");
        row("small negative", "-0.5", "-0.50", "-0.50", "-¥0.50");
        row("negative", "-1234567.5", "-1234567.50", "-1,234,567.50", "-¥1,234,567.50");
        row("three digits", "999.99", "999.99", "999.99", "¥999.99");
        row("four digits", "1000", "1000.00", "1,000.00", "¥1,000.00");
        row("15 digits", "333333333333333", "333333333333333.00", "333,333,333,333,333.00", "¥333,333,333,333,333.00");
        row("15 characters negative", "-99999999999.99", "-99999999999.99", "-99,999,999,999.99",
            "-¥99,999,999,999.99");
        row("more decimals kept", "1234.5678", "1234.5678", "1,234.5678", "¥1,234.5678");
        row("three decimals kept", "0.125", "0.125", "0.125", "¥0.125");
        // Zeros beyond the second decimal are dropped down to two places, so 12.3400 shows as
        // 12.34, while 1234.5678 keeps all four of its digits.
        row("trailing zeros beyond two", "12.3400", "12.34", "12.34", "¥12.34");
        row("leading zeros", "007.5", "7.50", "7.50", "¥7.50");
        row("blanks around", " 42 ", "42.00", "42.00", "¥42.00");
        row("exponent", "1.5e3", "1500.00", "1,500.00", "¥1,500.00");
        row("empty stays empty", "", "", "", "");
        row("no number as stored", "abc", "abc", "abc", "abc");
        row("two points as stored", "1.2.3", "1.2.3", "1.2.3", "1.2.3");
    }
    void shown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QFETCH(QString, grouped);
        QFETCH(QString, currency);
        QCOMPARE(shownAmount(stored), plain);
        QCOMPARE(shownAmount(stored, Money::Shown::Grouped), grouped);
        QCOMPARE(shownAmount(stored, Money::Shown::Currency), currency);
        // What is shown reads back as the same value: nothing rounded away.
        if (const std::optional<Money> m = Money::parse(stored)) {
            QCOMPARE(Money::parse(plain), m);
            // For the negative row, -1,234,567.50 loses its commas and must parse to the same
            // value as the stored -1234567.5.
            QCOMPARE(Money::parse(QString(grouped).remove(QLatin1Char(','))), m);
        }
    }
};

// No QCoreApplication is created, since the cases call only shownAmount and Money.
QTEST_APPLESS_MAIN(TestAmountShown)
#include "tst_amountshown.moc"
