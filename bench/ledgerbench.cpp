/*
 * Times two report windows opened from the main window against hand-written SQL on a plain
 * connection that computes the same aggregates. Each pair of medians goes to report. Both frames'
 * today hooks are first pinned to one fixed date, so the age buckets on both sides count from the
 * same day and repeated runs agree. Each timed open is followed by processEvents, so work that the
 * open queues on the event loop falls inside the timing.
 */
#include "ledgerbench.h"

#include "quillet/ledgers/periodreportframe.h"
#include "quillet/ledgers/receivablesframe.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/windowowner.h"
#include "timing.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace ledgerbench {

void run(const ProgramWindows& forms, int records, int reps, sqlite3* mainDb, benchops::Report report)
{
    const QDate today(2026, 12, 31);
    // Replaces each frame's clock with a lambda returning the fixed date. The assignment stays in
    // force after run returns, so any later use of these frames in the same process sees this date
    // too.
    ReceivablesFrame::today = [today] { return today; };
    PeriodReportFrame::today = [today] { return today; };
    MainWindow* m = forms.main;
    const QString book = QStringLiteral("1");
    // asOf is bound as ?2, so julianday(?2) - julianday(b2) is a record's age in days. For
    // example, a record dated 2026-11-15 is 46 days old and falls in the 31 to 60 bucket.
    const QString asOf = today.toString(QStringLiteral("yyyy-MM-dd"));

    // The same per-counterparty figures in SQL: open amounts, count, oldest date, four age buckets.
    const char* ledgerSql =
        "select b4, sum(case when b1 = '收入' then b7 end), sum(case when b1 = '支出' then b10 end), count(*), "
        "min(b2), "
        "sum(case when julianday(?2) - julianday(b2) <= 30 and b1 = '收入' then b7 end), "
        "sum(case when julianday(?2) - julianday(b2) between 31 and 60 and b1 = '收入' then b7 end), "
        "sum(case when julianday(?2) - julianday(b2) between 61 and 90 and b1 = '收入' then b7 end), "
        "sum(case when julianday(?2) - julianday(b2) > 90 and b1 = '收入' then b7 end) "
        "from qx_ab where b14 = ?1 and ((b1 = '收入' and b7 + 0 <> 0) or (b1 = '支出' and b10 + 0 <> 0)) "
        "group by b4 order by b4";
    // report takes the record count, a label, our median, the floor's median and the floor's name.
    report(records, QStringLiteral("往来对账 opens"),
           medianMs(
               [&] {
                   m->onReceivables();
                   QCoreApplication::processEvents();
               },
               reps),
           medianMs(
               [&] {
                   benchops::exec(mainDb, ledgerSql, {book, asOf}, true);
               },
               reps),
           QStringLiteral("SQLite GROUP BY"));

    // Bound as ?2 so the monthly and top-ten floor queries read only rows from the fixed date's
    // year.
    const QString year = QString::number(today.year());
    report(records, QStringLiteral("收支报表 opens"),
           medianMs(
               [&] {
                   m->onPeriodReport();
                   QCoreApplication::processEvents();
               },
               reps),
           medianMs(
               [&] {
                   // The floor repeats the report's loads: the distinct years present, then
                   // monthly sums of four columns, then the ten largest groups by b4 and by b3.
                   benchops::exec(
                       mainDb,
                       "select distinct substr(b2, 1, 4) from qx_ab where b1 in ('收入', '支出') and b14 = ?1 "
                       "order by 1",
                       {book}, true);
                   benchops::exec(mainDb,
                                  "select substr(b2, 6, 2), sum(b5), sum(b8), sum(b6), sum(b9) from qx_ab "
                                  "where b14 = ?1 and substr(b2, 1, 4) = ?2 group by 1",
                                  {book, year}, true);
                   // The same top-ten query is built once per column name through arg. coalesce
                   // stops a row whose b5 or b8 is null from making its whole sum null.
                   for (const char* name : {"b4", "b3"})
                       benchops::exec(
                           mainDb,
                           qPrintable(QStringLiteral("select %1, sum(coalesce(b5, 0) + coalesce(b8, 0)) s from "
                                                     "qx_ab where b14 = ?1 and substr(b2, 1, 4) = ?2 group by 1 "
                                                     "order by s desc limit 10")
                                          .arg(QLatin1String(name))),
                           {book, year}, true);
               },
               reps),
           QStringLiteral("SQLite GROUP BY"));
}

} // namespace ledgerbench
