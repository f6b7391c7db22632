#include "completionbench.h"

#include "quillet/core/datafiles.h"
#include "quillet/core/datamodule2.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/standingquery.h"
#include "timing.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <set>

namespace completionbench {

void run(int items, const std::function<void(int, const QString&, double, double, const QString&)>& report)
{
    QTemporaryDir dir;
    const QString oldCwd = QDir::currentPath();
    const QByteArray oldHome = qgetenv("QUILLET_HOME");
    qputenv("QUILLET_HOME", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());
    datafiles::prepare(dir.path());
    {
        // Distinct summaries of two to six common characters, as people write them.
        static const QString common =
            QStringLiteral("工资房租水电费加班奖金报销差旅办公用品采购货款运输维修广告培训设备税金利息保险押金提成"
                           "餐饮招待通讯网络快递印刷租赁物业管理咨询服务材料零件加工安装调试工程预付尾款定金退款");
        QRandomGenerator rng(42);
        std::set<QString> texts;
        while (int(texts.size()) < items) {
            QString t;
            const int n = 2 + int(rng.bounded(5));
            for (int i = 0; i < n; ++i)
                t += common.at(int(rng.bounded(int(common.size()))));
            texts.insert(t);
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("zuq_qx_f.dll"))).constData(), &db);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "insert into a1 (z1) values (?)", -1, &st, nullptr);
        for (const QString& t : texts) {
            const QByteArray u = t.toUtf8();
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        TDataModule2 store;
        StandingQuery* list = store.Query_qx_a1;
        PickListIndex* index = PickListIndex::of(list);
        // A fresh list each time: the first question reads every item and makes its keys.
        report(items, QStringLiteral("completion, first after a change"),
               medianMs([&] { index->complete(QStringLiteral("g"), 50); }, 5, [&] { list->reopen(); }), 0, {});
        // Keys are kept across a change; the items are read again.
        report(items, QStringLiteral("completion, after one new item"),
               medianMs([&] { index->complete(QStringLiteral("g"), 50); }, 5, [&] { list->reopen(); }), 0, {});
        double worst = 0;
        for (const char* typed : {"g", "gz", "gongz", "gongzi", "工", "工资", "bgyp", "zzzz"}) {
            const double ms = medianMs([&] { index->complete(QString::fromUtf8(typed), 50); }, 7);
            worst = std::max(worst, ms);
            report(items, QStringLiteral("keystroke \"%1\"").arg(QString::fromUtf8(typed)), ms, 0, {});
        }
        report(items, QStringLiteral("keystroke, slowest"), worst, 0, {});
        report(items, QStringLiteral("pick-list filter, all rows"),
               medianMs([&] { index->matchingRows(QStringLiteral("gz")); }, 7), 0, {});
    }
    QDir::setCurrent(oldCwd);
    qputenv("QUILLET_HOME", oldHome);
}

} // namespace completionbench
