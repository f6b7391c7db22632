/*
 * Builds a temporary data folder whose summaries pick list holds `items` distinct entries. It then
 * times PickListIndex completion in several situations: built from scratch, read in idle slices,
 * after each kind of change to the list (add, reuse, delete, reopen, sort, a deletion from another
 * connection), and for a fixed set of typed inputs. QUILLET_HOME and the working directory point
 * at the temporary folder while this runs and are restored at the end. The list is filled through
 * raw SQLite and that connection is closed before SqliteStore opens the files. Every report passes
 * 0 and an empty name for the floor, because nothing is compared.
 */
#include "completionbench.h"

#include "quillet/core/datafiles.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/picklists.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <set>

namespace completionbench {

// The fill loop ends only once `items` distinct strings exist, so items must be reachable with
// strings of two to six characters from the pool.
void run(int items, const std::function<void(int, const QString&, double, double, const QString&)>& report)
{
    // QTemporaryDir deletes the folder when run returns, which is after the inner scope at 214 has
    // destroyed the store.
    QTemporaryDir dir;
    const QString oldCwd = QDir::currentPath();
    const QByteArray oldHome = qgetenv("QUILLET_HOME");
    qputenv("QUILLET_HOME", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());
    // Must create the a1 table that the raw inserts at 203 rely on.
    datafiles::prepare(dir.path());
    {
        // Distinct summaries of two to six common characters, as people write them.
        static const QString common =
            QStringLiteral("工资房租水电费加班奖金报销差旅办公用品采购货款运输维修广告培训设备税金利息保险押金提成"
                           "餐饮招待通讯网络快递印刷租赁物业管理咨询服务材料零件加工安装调试工程预付尾款定金退款");
        // A fixed seed gives the same list for the same items on every run.
        QRandomGenerator rng(42);
        // The set removes duplicates and iterates in QString order, so zid values follow sorted
        // order, not generation order.
        std::set<QString> texts;
        while (int(texts.size()) < items) {
            QString t;
            // bounded(5) yields 0 to 4, so n runs from 2 to 6.
            const int n = 2 + int(rng.bounded(5));
            for (int i = 0; i < n; ++i)
                t += common.at(int(rng.bounded(int(common.size()))));
            texts.insert(t);
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("zuq_qx_f.dll"))).constData(), &db);
        // A single transaction, so the inserts are committed once.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "insert into a1 (z1) values (?)", -1, &st, nullptr);
        for (const QString& t : texts) {
            const QByteArray u = t.toUtf8();
            // The bytes are copied because u is rebuilt on every iteration.
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        // Opened after the raw connection closed at 212, so every inserted row is already
        // committed.
        SqliteStore store;
        StandingQuery* list = SqlitePickItemList::queryOf(store, PickList::Summaries);
        // The standard keystroke: completing "g" with the same second argument, 50, that every
        // query below uses.
        auto g = [](PickListIndex* index) { index->complete(QStringLiteral("g"), 50); };
        // A list never read: every item read and its keys made (once, when first wanted).
        report(
            items, QStringLiteral("completion, list read whole, keys made"),
            medianMs([&] { g(new PickListIndex(list)); }, 3, [&] { qDeleteAll(list->findChildren<PickListIndex*>()); }),
            0, {});
        // What the program does while idle: a slice at a time, each pass of the event loop. The
        // longest pass is how long the program does not answer meanwhile.
        qDeleteAll(list->findChildren<PickListIndex*>());
        // The qDeleteAll just above removed the index that the first measurement left as a child
        // of list.
        PickListIndex* index = PickListIndex::of(list);
        index->readWhenIdle();
        double longest = 0;
        // Each of 200 passes runs the event loop once; the longest is kept in ms, so 3 500 000 ns
        // becomes 3.5.
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(t.nsecsElapsed()) / 1e6);
        }
        report(items, QStringLiteral("list read whole when idle, longest pass"), longest, 0, {});
        report(items, QStringLiteral("first keystroke after that"), medianMs([&] { g(index); }, 1), 0, {});
        // Each change as the store makes it; the next keystroke comes before the program is idle,
        // so it pays for following the change.
        int n = 0;
        // Before each timed keystroke a new distinct item is added ("新项目1", "新项目2", …).
        report(items, QStringLiteral("first keystroke after a new item"),
               medianMs([&] { g(index); }, 7,
                        [&] { (void)store.addPickItem(PickList::Summaries, QStringLiteral("新项目%1").arg(++n)); }),
               0, {});
        // n carries on from the new-item count, so the reused rows are 100 apart, starting from
        // 1000 plus 100 times that count.
        report(items, QStringLiteral("first keystroke after an item used again"),
               medianMs([&] { g(index); }, 7,
                        [&] {
                            (void)store.addPickItem(PickList::Summaries,
                                                    list->text(1000 + 100 * n++, QStringLiteral("z1")));
                        }),
               0, {});
        // After each deletion another item moves into row 5, so every repetition deletes a
        // different item.
        report(items, QStringLiteral("first keystroke after a deletion"),
               medianMs([&] { g(index); }, 7,
                        [&] { (void)store.deletePickItem(PickList::Summaries, list->text(5, QStringLiteral("zid"))); }),
               0, {});
        report(items, QStringLiteral("first keystroke after a reopen, nothing new"),
               medianMs([&] { g(index); }, 7, [&] { list->reopen(); }), 0, {});
        report(items, QStringLiteral("first keystroke after a title-click sort"),
               medianMs([&] { g(index); }, 3, [&] { list->sortBy(QStringLiteral("z1"), Qt::AscendingOrder); }), 0, {});
        // Brings the index back in step after the sort, so the next measurement pays only for the
        // outside change.
        list->reopen();
        g(index);
        // Rows gone behind the list's back: everything read again, the keys kept.
        report(
            items, QStringLiteral("first keystroke after a change by another program"),
            medianMs([&] { g(index); }, 3,
                     [&] {
                         // A second connection, separate from the store, removes the lowest zid.
                         // The store learns of it only through reopen.
                         sqlite3* other = nullptr;
                         sqlite3_open(
                             QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("zuq_qx_f.dll"))).constData(),
                             &other);
                         sqlite3_exec(other, "delete from a1 where zid = (select min(zid) from a1)", nullptr, nullptr,
                                      nullptr);
                         sqlite3_close(other);
                         list->reopen();
                     }),
            0, {});
        double worst = 0;
        // A mix of Latin letter strings, Chinese characters and a string that is repeated letters.
        for (const char* typed : {"g", "gz", "gongz", "gongzi", "工", "工资", "bgyp", "zzzz"}) {
            const double ms = medianMs([&] { index->complete(QString::fromUtf8(typed), 50); }, 7);
            worst = std::max(worst, ms);
            report(items, QStringLiteral("keystroke \"%1\"").arg(QString::fromUtf8(typed)), ms, 0, {});
        }
        report(items, QStringLiteral("keystroke, slowest"), worst, 0, {});
        // Filters all rows with "gz", timed over seven runs.
        report(items, QStringLiteral("pick-list filter, all rows"),
               medianMs([&] { index->matchingRows(QStringLiteral("gz")); }, 7), 0, {});
    }
    // Restored while dir still exists, before it is removed.
    QDir::setCurrent(oldCwd);
    qputenv("QUILLET_HOME", oldHome);
}

} // namespace completionbench
