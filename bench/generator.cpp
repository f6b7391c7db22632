/*
 * Fills a data folder with synthetic data from fixed word lists and a fixed-seed generator, so the
 * same record count always gives the same files. In the main file, book 1 receives `records`
 * ledger rows, and four further books share records/20 × 4 more rows. The pick file gets one
 * summary and one counterparty per record, and the detail file gets an instalment row for every
 * tenth record. Each file is opened with syncing off and one open transaction, and committed after
 * its inserts. The prepared statements live in inner scopes, so they are gone before the commit
 * and before Db closes the handle.
 */
#include "generator.h"

#include "platform/names.h"
#include "quillet/core/datafiles.h"
#include "quillet/core/sqlite.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Summaries drawn uniformly for ledger rows, pick-list entries and instalments.
const QStringList kSummaries = {
    QStringLiteral("办公用品采购"), QStringLiteral("员工工资"), QStringLiteral("房租"),
    QStringLiteral("水电费"),       QStringLiteral("销售货款"), QStringLiteral("咨询服务费"),
    QStringLiteral("差旅报销"),     QStringLiteral("广告投放"), QStringLiteral("设备维修"),
    QStringLiteral("网络宽带"),     QStringLiteral("快递运费"), QStringLiteral("客户预付款"),
    QStringLiteral("利息收入"),     QStringLiteral("软件订阅"), QStringLiteral("餐饮招待"),
    QStringLiteral("培训费用"),     QStringLiteral("商品退款"), QStringLiteral("押金退还"),
    QStringLiteral("印刷制作"),     QStringLiteral("年终奖金"),
};
const QStringList kCounterparties = {
    QStringLiteral("北京晨光文具有限公司"),
    QStringLiteral("上海浦江物业管理有限公司"),
    QStringLiteral("广州天河贸易商行"),
    QStringLiteral("深圳市华强电子科技有限公司"),
    QStringLiteral("杭州西湖咨询事务所"),
    QStringLiteral("成都蜀韵餐饮管理有限公司"),
    QStringLiteral("南京金陵快递服务部"),
    QStringLiteral("武汉长江广告传媒"),
    QStringLiteral("中国电信股份有限公司"),
    QStringLiteral("国家电网"),
    QStringLiteral("张三"),
    QStringLiteral("李四"),
    QStringLiteral("王五装修队"),
    QStringLiteral("西安古城印务"),
    QStringLiteral("苏州工业园区服务中心"),
};

// Formats whole cents with two padded digits: 123456 gives "1234.56" and 5 gives "0.05". The
// amounts passed in are never negative.
QString cents(qint64 c)
{
    return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

// Holds one connection for the object's lifetime and closes it when the object goes out of scope.
struct Db {
    sqlite3* h = nullptr;
    explicit Db(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &h); }
    ~Db() { sqlite3_close(h); }
};

// Turning synchronous off skips the syncs during the bulk writes. The begin leaves a transaction
// open, and the caller must commit it.
void fast(sqlite3* h)
{
    sqlite::exec(h, QStringLiteral("pragma synchronous = off"));
    sqlite::exec(h, QStringLiteral("begin"));
}

} // namespace

void generateBooks(const QString& folder, int records)
{
    QDir().mkpath(folder);
    // Existing data files are removed so the data is rebuilt from nothing.
    for (const QString& name : datafiles::fileNames())
        QFile::remove(QDir(folder).filePath(name));
    datafiles::prepare(folder);
    QRandomGenerator rng(20261212);
    const QDate first(2007, 1, 1);
    // bounded(days + 1) yields 0 to days, so every date from 2007-01-01 to 2026-12-31 can occur.
    const int days = int(first.daysTo(QDate(2026, 12, 31)));

    Db main(QDir(folder).filePath(names::kMainFile));
    fast(main.h);
    // The rows below write b14 as "2" to "5" for these four books.
    for (int b = 2; b <= 5; ++b)
        sqlite::exec(main.h,
                     QStringLiteral("insert into qx_aa (a1, a2, a3, a6) values (?, '2013-07-26 09:00:00', ?, '0')"),
                     {QStringLiteral("账本%1").arg(b), QStringLiteral("备注%1").arg(b)});
    {
        sqlite::Statement insert(main.h, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b8,b9,b10,b14) "
                                                        "values (?,?,?,?,?,?,?,?,?,?,?)"));
        // For records = 1000 this is 1000 + 4 × 50 = 1200. The last 200 rows cycle through books
        // 2, 3, 4 and 5, 50 rows each.
        const int total = records + 4 * (records / 20);
        for (int i = 0; i < total; ++i) {
            const QString book = i < records ? QStringLiteral("1") : QString::number(2 + (i - records) % 4);
            // Roughly 55 % of the rows are income.
            const bool income = rng.bounded(100) < 55;
            // The upper bound is exclusive, so amounts run from 1 to 9999999 cents.
            const qint64 amount = rng.bounded(1, 10000000);
            // One row in three is partly settled, with any settled amount from 0 to the full
            // amount. The rest are fully settled, so their outstanding amount is 0.00.
            const qint64 settled = rng.bounded(3) == 0 ? rng.bounded(amount + 1) : amount;
            const QStringList amounts = {cents(amount), cents(settled), cents(amount - settled)};
            // The reset lets the statement be bound and stepped again for the next row.
            sqlite3_reset(insert.raw());
            insert.bind(1, income ? QStringLiteral("收入") : QStringLiteral("支出"));
            insert.bind(2, first.addDays(rng.bounded(days + 1)).toString(QStringLiteral("yyyy-MM-dd")));
            insert.bind(3, kSummaries[rng.bounded(int(kSummaries.size()))]);
            insert.bind(4, kCounterparties[rng.bounded(int(kCounterparties.size()))]);
            for (int k = 0; k < 3; ++k) {
                // Income rows fill b5 to b7 and expense rows fill b8 to b10. The other side gets
                // an empty QVariant.
                insert.bind(5 + k, income ? QVariant(amounts[k]) : QVariant());
                insert.bind(8 + k, income ? QVariant() : QVariant(amounts[k]));
            }
            insert.bind(11, book);
            // Any failed insert ends the whole program.
            if (sqlite3_step(insert.raw()) != SQLITE_DONE)
                qFatal("generator: %s", sqlite3_errmsg(main.h));
        }
    }
    sqlite::exec(main.h, QStringLiteral("commit"));

    Db pick(QDir(folder).filePath(names::kPickFile));
    fast(pick.h);
    {
        sqlite::Statement a1(pick.h, QStringLiteral("insert into a1 (z1) values (?)"));
        sqlite::Statement a2(pick.h, QStringLiteral("insert into a2 (z1) values (?)"));
        // One summary and one counterparty per record. The pools are small, so entries repeat.
        for (int i = 0; i < records; ++i) {
            sqlite3_reset(a1.raw());
            a1.bind(1, kSummaries[rng.bounded(int(kSummaries.size()))]);
            sqlite3_step(a1.raw());
            sqlite3_reset(a2.raw());
            a2.bind(1, kCounterparties[rng.bounded(int(kCounterparties.size()))]);
            sqlite3_step(a2.raw());
        }
    }
    sqlite::exec(pick.h, QStringLiteral("commit"));

    Db detail(QDir(folder).filePath(names::kDetailFile));
    fast(detail.h);
    {
        sqlite::Statement ua(detail.h,
                             QStringLiteral("insert into qx_ua (ua1,ua2,ua3,ua4,ua5,ua6) values (?,?,?,?,?,?)"));
        // i takes the values 1, 11, 21, …, giving one row per ten records, e.g. 100 rows for 1000
        // records. Both the instalment number (i % 12 + 1) and ua6 come from i.
        for (int i = 1; i <= records; i += 10) {
            sqlite3_reset(ua.raw());
            ua.bind(1, QStringLiteral("分期"));
            ua.bind(2, first.addDays(rng.bounded(days + 1)).toString(QStringLiteral("yyyy-MM-dd")));
            ua.bind(3, kSummaries[rng.bounded(int(kSummaries.size()))]);
            ua.bind(4, QStringLiteral("第%1期").arg(i % 12 + 1));
            ua.bind(5, cents(rng.bounded(1, 100000)));
            ua.bind(6, QString::number(i));
            sqlite3_step(ua.raw());
        }
    }
    sqlite::exec(detail.h, QStringLiteral("commit"));
}
