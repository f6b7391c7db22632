#include "quillet/core/csvimport.h"

#include "platform/dataschema.h"
#include "quillet/core/errors.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/writetransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The store's part of an import: what a book holds that a file is checked against, the summary
// rules, and the write of checked records; reading, checking and mapping are in csvimport.cpp.
using csvimport::Checked;
using csvimport::CheckedLine;
using csvimport::kTradeKeyText;
using csvimport::RecordKeys;
using csvimport::SummaryRule;

namespace {

const std::string_view kExpense = "支出";

} // namespace

RecordKeys SqliteStore::recordKeys(const QString& bookId) const
{
    RecordKeys keys;
    sqlite::Statement st(handleOf(conn_qx_m),
                         QStringLiteral("select b1, b2, b3, b4, b5, b6, b7, b8, b9, b10 from qx_ab where b14 = ?"));
    st.bind(1, bookId);
    auto text = [&st](int column) {
        const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), column));
        return std::string_view(z ? z : "", size_t(sqlite3_column_bytes(st.raw(), column)));
    };
    while (st.step()) {
        const int base = text(0) == kExpense ? 7 : 4;
        const std::string_view t[7] = {text(0), text(1), text(2), text(3), text(base), text(base + 1), text(base + 2)};
        keys.insert(csvimport::recordKey(t));
    }
    return keys;
}

namespace {

bool hasTable(sqlite3* db, const QString& table)
{
    sqlite::Statement st(db, QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ?"));
    st.bind(1, table);
    return st.step();
}

// The tables of statements are made when first needed: a book that never imported one has none,
// and an older backup tool can still restore it.
void ensureStatementTables(sqlite3* db)
{
    for (const QLatin1String table : {dataschema::qx_ac::table, dataschema::qx_ad::table})
        sqlite::exec(db, dataschema::createTable(*dataschema::table(table)));
}

} // namespace

RecordKeys SqliteStore::importedTrades(const QString& bookId) const
{
    RecordKeys keys;
    sqlite3* db = handleOf(conn_qx_m);
    if (!hasTable(db, QStringLiteral("qx_ac")))
        return keys;
    // Only trades whose record is still there: a deleted record may be imported again.
    sqlite::Statement st(db, QStringLiteral("select ac2 from qx_ac where ac1 = ? and exists "
                                            "(select 1 from qx_ab where bid = qx_ac.acid and b14 = qx_ac.ac1)"));
    st.bind(1, bookId);
    while (st.step()) {
        const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), 0));
        keys.emplace(z ? z : "", size_t(sqlite3_column_bytes(st.raw(), 0)));
    }
    return keys;
}

QVector<SummaryRule> SqliteStore::summaryRules() const
{
    QVector<SummaryRule> rules;
    sqlite3* db = handleOf(conn_qx_m);
    if (!hasTable(db, QStringLiteral("qx_ad")))
        return rules;
    sqlite::Statement st(db, QStringLiteral("select ad1, ad2 from qx_ad order by adid"));
    while (st.step())
        rules.append({st.text(0), st.text(1)});
    return rules;
}

WriteResult SqliteStore::saveSummaryRule(const SummaryRule& rule)
{
    return attemptWrite([&] {
        sqlite3* db = handleOf(conn_qx_m);
        WriteTransaction write(db);
        ensureStatementTables(db);
        sqlite::exec(db, QStringLiteral("delete from qx_ad where ad1 = ?"), {rule.words});
        sqlite::exec(db, QStringLiteral("insert into qx_ad (ad1, ad2) values (?, ?)"), {rule.words, rule.summary});
        write.commit();
    });
}

WriteResult SqliteStore::deleteSummaryRule(const QString& words)
{
    return attemptWrite([&] {
        sqlite3* db = handleOf(conn_qx_m);
        if (!hasTable(db, QStringLiteral("qx_ad")))
            return;
        WriteTransaction write(db);
        sqlite::exec(db, QStringLiteral("delete from qx_ad where ad1 = ?"), {words});
        write.commit();
    });
}

namespace {

// The texts of record i, in the order of Record's members, and its trade key (empty for none).
using TextsOf = std::function<void(int i, std::string_view (&texts)[8])>;

// Rows go in many to an insert: a statement run once per row costs more than the row (and an
// auto-numbered table updates its sequence at the end of each).
constexpr int kBatch = 64;

// Inserts of 1 to kBatch rows into one table, each prepared when first needed.
class BatchInsert {
public:
    BatchInsert(sqlite3* db, const QString& head, int columns) : db_(db), head_(head), columns_(columns) {}
    // The insert of n rows, its parameters bound from the last run.
    sqlite3_stmt* rows(int n)
    {
        std::optional<sqlite::Statement>& st = prepared_[size_t(n - 1)];
        if (!st) {
            const QString row = QLatin1Char('(') + QStringLiteral("?,").repeated(columns_ - 1) + QStringLiteral("?)");
            st.emplace(db_, head_ + QStringLiteral(" values ") + (row + QLatin1Char(',')).repeated(n - 1) + row);
        }
        return st->raw();
    }

private:
    sqlite3* db_;
    QString head_;
    int columns_;
    std::optional<sqlite::Statement> prepared_[kBatch];
};

// Whether an amount column left out of an insert gets NULL, as one bound NULL does: the tables
// quillet makes have no defaults; a file of an earlier program may.
bool amountsLeftOutAreNull(sqlite3* db)
{
    sqlite::Statement st(db, QStringLiteral("select count(*) from pragma_table_info('qx_ab') where lower(name) in "
                                            "('b5','b6','b7','b8','b9','b10') and dflt_value is not null"));
    return st.step() && st.int64(0) == 0;
}

// Returns false when progress did; the transaction then rolls back.
bool writeRecords(sqlite3* db, const QString& bookId, int count, const TextsOf& textsOf,
                  const Store::ImportProgress& progress)
{
    {
        WriteTransaction write(db);
        // A record leaves the other category's amounts as the table leaves a column not named: where
        // that is NULL both categories go into one insert, else a run of one category at a time.
        const bool together = amountsLeftOutAreNull(db);
        BatchInsert both(db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b8,b9,b10,b14)"), 11);
        BatchInsert income(db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14)"), 8);
        BatchInsert expense(db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b8,b9,b10,b14)"), 8);
        auto run = [db](sqlite3_stmt* st) {
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                throw sqlite::failure(db, rc);
        };
        auto bindText = [](sqlite3_stmt* st, int at, std::string_view v) {
            sqlite3_bind_text(st, at, v.data() ? v.data() : "", int(v.size()), SQLITE_STATIC);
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
        const std::string bookText = bookId.toStdString();
        // The trades wait for a full insert of their own; a run of records is often short.
        std::optional<BatchInsert> trade;
        std::pair<qint64, std::string_view> trades[kBatch];
        int waiting = 0;
        auto writeTrades = [&] {
            if (waiting == 0)
                return;
            if (!trade) {
                ensureStatementTables(db);
                trade.emplace(db, QStringLiteral("insert or replace into qx_ac (acid,ac1,ac2)"), 3);
            }
            sqlite3_stmt* st = trade->rows(waiting);
            for (int r = 0; r < waiting; ++r) {
                sqlite3_bind_int64(st, r * 3 + 1, trades[r].first);
                bindText(st, r * 3 + 2, bookText);
                bindText(st, r * 3 + 3, trades[r].second);
            }
            run(st);
            waiting = 0;
        };
        std::string_view rows[kBatch][8];
        for (int i = 0; i < count;) {
            // Records in the order given: the numbers of one insert's rows follow one another, the
            // first row's lowest.
            int n = 1;
            sqlite3_stmt* st = nullptr;
            if (together) {
                n = std::min(kBatch, count - i);
                st = both.rows(n);
                for (int r = 0; r < n; ++r) {
                    textsOf(i + r, rows[r]);
                    const int at = r * 11, own = rows[r][0] == kExpense ? 8 : 5, other = own == 8 ? 5 : 8;
                    for (int k = 0; k < 4; ++k)
                        bindText(st, at + k + 1, rows[r][k]);
                    for (int k = 0; k < 3; ++k) {
                        bindText(st, at + own + k, rows[r][4 + k]);
                        sqlite3_bind_null(st, at + other + k);
                    }
                    bindText(st, at + 11, bookText);
                }
            } else {
                textsOf(i, rows[0]);
                const bool isExpense = rows[0][0] == kExpense;
                while (n < kBatch && i + n < count) {
                    textsOf(i + n, rows[n]);
                    if ((rows[n][0] == kExpense) != isExpense)
                        break;
                    ++n;
                }
                st = (isExpense ? expense : income).rows(n);
                for (int r = 0; r < n; ++r) {
                    for (int k = 0; k < 7; ++k)
                        bindText(st, r * 8 + k + 1, rows[r][k]);
                    bindText(st, r * 8 + 8, bookText);
                }
            }
            run(st);
            const qint64 firstId = sqlite3_last_insert_rowid(db) - n + 1;
            for (int r = 0; r < n; ++r) {
                if (rows[r][kTradeKeyText].empty())
                    continue;
                if (waiting == kBatch)
                    writeTrades();
                trades[waiting++] = {firstId + r, rows[r][kTradeKeyText]};
            }
            for (int r = 0; r < n; ++r) {
                for (int k = 0; k < 2; ++k) {
                    Texts& list = texts[k];
                    if (list.seen.insert(rows[r][2 + k]).second)
                        list.inOrder.push_back(rows[r][2 + k]);
                }
            }
            const int before = i;
            i += n;
            if (progress && before / 1024 != i / 1024 && !progress(i))
                return false; // the transaction rolls back
        }
        writeTrades();
        for (int k = 0; k < 2; ++k) {
            const QString table = SqliteStore::pickSchema + QLatin1Char('.') + QLatin1String(k ? "a2" : "a1");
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
    return true;
}

} // namespace

bool SqliteStore::importRecords(const QString& bookId, const Checked& checked, const QVector<const CheckedLine*>& lines,
                                const ImportProgress& progress)
{
    if (!writeRecords(
            handleOf(conn_qx_m), bookId, int(lines.size()),
            [&](int i, std::string_view(&t)[8]) {
                for (int k = 0; k < 8; ++k)
                    t[k] = checked.text(*lines[i], k);
            },
            progress))
        return false;
    recordWritten(bookId);
    return true;
}

bool SqliteStore::importRecords(const QString& bookId, const QVector<csvimport::Record>& records,
                                const ImportProgress& progress)
{
    if (!writeRecords(
            handleOf(conn_qx_m), bookId, int(records.size()),
            [&](int i, std::string_view(&t)[8]) {
                const csvimport::Record& r = records[i];
                const std::string* f[8] = {&r.category, &r.date,    &r.summary,     &r.counterparty,
                                           &r.total,    &r.settled, &r.outstanding, &r.tradeKey};
                for (int k = 0; k < 8; ++k)
                    t[k] = *f[k];
            },
            progress))
        return false;
    recordWritten(bookId);
    return true;
}
