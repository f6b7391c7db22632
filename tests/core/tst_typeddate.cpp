// Dates as people type them, and the Chinese reason a text is refused.
#include "quillet/core/typeddate.h"

#include <QTest>

using typeddate::Problem;

class TestTypedDate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("problem");
        // The problem column holds the enum's int value, and typedDates casts the result the same
        // way before comparing.
        const int ok = int(Problem::None);
        const int noDay = int(Problem::NoSuchDay);
        const int unreadable = int(Problem::Unreadable);
        QTest::newRow("year-month-day") << "2026-12-12" << QDate(2026, 12, 12) << ok;
        QTest::newRow("without separators") << "20261212" << QDate(2026, 12, 12) << ok;
        // Without a year, the date falls in the year of the reference date, 2026 here.
        QTest::newRow("month-day is this year") << "12-12" << QDate(2026, 12, 12) << ok;
        QTest::newRow("one-digit month and day") << "2026-3-5" << QDate(2026, 3, 5) << ok;
        QTest::newRow("slashes, blanks around") << " 2013/07/26 " << QDate(2013, 7, 26) << ok;
        QTest::newRow("points") << "2013.7.26" << QDate(2013, 7, 26) << ok;
        QTest::newRow("year, month, day in Chinese") << "2026年1月2日" << QDate(2026, 1, 2) << ok;
        QTest::newRow("month and day in Chinese") << "3月8日" << QDate(2026, 3, 8) << ok;
        // Full-width digits and dash read like their ASCII forms.
        QTest::newRow("full-width digits") << "２０２６－１２－１２" << QDate(2026, 12, 12) << ok;
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29) << ok;
        // A text of the right shape whose day does not exist gives NoSuchDay, not Unreadable, and
        // the two get different messages.
        QTest::newRow("no 30 February") << "2026-02-30" << QDate() << noDay;
        QTest::newRow("no 29 February in 2026") << "20260229" << QDate() << noDay;
        // Month 13 counts as a day that does not exist, not as an unreadable text.
        QTest::newRow("no month 13") << "13-01" << QDate() << noDay;
        QTest::newRow("no day 0") << "2026-01-00" << QDate() << noDay;
        // A year alone, or a year and month, name no day. Seven digits fit neither the eight-digit
        // form nor the month-day form. All three give Unreadable.
        QTest::newRow("year alone is partial") << "2026" << QDate() << unreadable;
        QTest::newRow("year and month are partial") << "2026-12" << QDate() << unreadable;
        QTest::newRow("seven digits") << "2026121" << QDate() << unreadable;
        QTest::newRow("letters") << "abc" << QDate() << unreadable;
        QTest::newRow("empty") << "" << QDate() << unreadable;
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(int, problem);
        // The reference date is fixed at 2026-12-12, so rows without a year give the same result
        // whatever the clock says.
        const typeddate::Result r = typeddate::parse(typed, QDate(2026, 12, 12));
        QCOMPARE(int(r.problem), problem);
        QCOMPARE(r.date, date);
    }

    void messagesNameWhatWasTyped()
    {
        // Both messages quote the text exactly as it was typed.
        QCOMPARE(typeddate::message(QStringLiteral("2026-02-30"), Problem::NoSuchDay),
                 QStringLiteral("没有“2026-02-30”这一天，请重新输入日期。"));
        QCOMPARE(typeddate::message(QStringLiteral("2026-1"), Problem::Unreadable),
                 QStringLiteral("无法识别日期“2026-1”，请按 2026-12-12、20261212 或 12-12（今年）的格式输入。"));
    }
};

QTEST_GUILESS_MAIN(TestTypedDate)
#include "tst_typeddate.moc"
