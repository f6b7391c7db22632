#include "quillet/core/csvimport.h"

#include "quillet/core/datamodule2.h"
#include "quillet/core/errors.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/writetransaction.h"

#include <QSqlDatabase>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Writing checked records into a book; reading, checking and mapping are in csvimport.cpp.
namespace csvimport {

namespace {

const std::string_view kExpense = "支出";

} // namespace

RecordKeys existingRecordKeys(TDataModule2& store, const QString& bookId)
{
    RecordKeys keys;
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false)),
                         QStringLiteral("select b1, b2, b3, b4, b5, b6, b7, b8, b9, b10 from qx_ab where b14 = ?"));
    st.bind(1, bookId);
    (void)store;
    auto text = [&st](int column) {
        const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), column));
        return std::string_view(z ? z : "", size_t(sqlite3_column_bytes(st.raw(), column)));
    };
    while (st.step()) {
        const int base = text(0) == kExpense ? 7 : 4;
        const std::string_view t[7] = {text(0), text(1), text(2), text(3), text(base), text(base + 1), text(base + 2)};
        keys.insert(recordKey(t));
    }
    return keys;
}

namespace {

// The seven texts of record i, in the order of Record's members.
using TextsOf = std::function<void(int i, std::string_view (&texts)[7])>;

bool writeRecords(TDataModule2& store, const QString& bookId, int count, const TextsOf& textsOf,
                  const std::function<bool(int)>& progress)
{
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false));
    {
        WriteTransaction write(db);
        sqlite::Statement income(
            db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14)values (?,?,?,?,?,?,?,?)"));
        sqlite::Statement expense(
            db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b8,b9,b10,b14)values (?,?,?,?,?,?,?,?)"));
        auto run = [db](sqlite3_stmt* st) {
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                throw sqlite::failure(db, rc);
        };
        // The pick lists get the texts the way a save appends them, newest last, in the same
        // transaction; a text the list already holds is not appended again, so a large import
        // leaves lists a person can still pick from. The import's own texts are few beside the
        // lists (a list grows by one item a save), so the lists are matched against them once,
        // after the rows. The texts are views of the records, which outlive this call.
        struct Texts {
            std::vector<std::string_view> inOrder; // each text once, as first met
            std::unordered_set<std::string_view> seen;
        } texts[2];
        const QByteArray book = bookId.toUtf8();
        std::string_view t[7];
        for (int i = 0; i < count; ++i) {
            textsOf(i, t);
            sqlite3_stmt* st = (t[0] == kExpense ? expense : income).raw();
            for (int k = 0; k < 7; ++k)
                sqlite3_bind_text(st, k + 1, t[k].data() ? t[k].data() : "", int(t[k].size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 8, book.constData(), int(book.size()), SQLITE_STATIC);
            run(st);
            for (int k = 0; k < 2; ++k) {
                Texts& list = texts[k];
                if (list.seen.insert(t[2 + k]).second)
                    list.inOrder.push_back(t[2 + k]);
            }
            if ((i & 1023) == 1023 && progress && !progress(i + 1))
                return false; // the transaction rolls back
        }
        for (int k = 0; k < 2; ++k) {
            const QString table = TDataModule2::pickSchema + QLatin1Char('.') + QLatin1String(k ? "a2" : "a1");
            Texts& list = texts[k];
            std::unordered_set<std::string_view> held;
            sqlite::Statement read(db, QStringLiteral("select z1 from %1").arg(table));
            while (held.size() < list.seen.size() && read.step()) {
                const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(read.raw(), 0));
                const auto it =
                    list.seen.find(std::string_view(z ? z : "", size_t(sqlite3_column_bytes(read.raw(), 0))));
                if (it != list.seen.end())
                    held.insert(*it);
            }
            sqlite::Statement add(db, QStringLiteral("insert into %1 (z1)values (?)").arg(table));
            for (const std::string_view text : list.inOrder) {
                if (held.contains(text))
                    continue;
                sqlite3_bind_text(add.raw(), 1, text.data() ? text.data() : "", int(text.size()), SQLITE_STATIC);
                run(add.raw());
            }
        }
        if (progress && !progress(count))
            return false;
        write.commit();
    }
    store.recordWritten();
    return true;
}

} // namespace

bool importRecords(TDataModule2& store, const QString& bookId, const Checked& checked,
                   const QVector<const CheckedLine*>& lines, const std::function<bool(int)>& progress)
{
    return writeRecords(
        store, bookId, int(lines.size()),
        [&](int i, std::string_view(&t)[7]) {
            for (int k = 0; k < 7; ++k)
                t[k] = checked.text(*lines[i], k);
        },
        progress);
}

bool importRecords(TDataModule2& store, const QString& bookId, const QVector<Record>& records,
                   const std::function<bool(int)>& progress)
{
    return writeRecords(
        store, bookId, int(records.size()),
        [&](int i, std::string_view(&t)[7]) {
            const Record& r = records[i];
            const std::string* f[7] = {&r.category, &r.date,    &r.summary,    &r.counterparty,
                                       &r.total,    &r.settled, &r.outstanding};
            for (int k = 0; k < 7; ++k)
                t[k] = *f[k];
        },
        progress);
}

} // namespace csvimport
