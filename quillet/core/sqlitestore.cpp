/*
 * Builds the store on the three data files and holds its file-level reads and upkeep. The
 * constructor prepares the data folder, opens one Qt SQLite connection per file through
 * openConnection, creates the standing queries and opens those that read a file. Every start-up
 * step goes through onFile, so an engine error becomes a DataFileError naming the file. bookTotals
 * sums a book's amounts, and runSchemaUpgrade changes column types once when check.ini asks. The
 * receivables and period-report methods pass engine handles to their modules.
 */
#include "quillet/core/sqlitestore.h"

#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/names.h"
#include "quillet/core/datafiles.h"
#include "quillet/core/errors.h"
#include "quillet/core/exactsum.h"
#include "quillet/core/schema.h"
#include "quillet/core/schemaupgrade.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"

#include <QSqlDatabase>
#include <QSqlError>

SqliteStore::SqliteStore(QObject* parent) : Store(parent)
{
    setObjectName(QStringLiteral("DataModule2"));
    // This runs before any connection is opened, and the connections open the data files by bare
    // name.
    datafiles::prepare(datafolder::path());
    // The main file's connection is opened first; it also attaches the pick-list file.
    onFile(names::kMainFile, [this] { openConnection(conn_qx_m, names::kMainFile); });
    onFile(names::kPickFile, [this] { openConnection(conn_qx_f, names::kPickFile); });
    onFile(names::kDetailFile, [this] { openConnection(conn_qx_u, names::kDetailFile); });

    // Each query gets this store as its parent. Table and key default to empty, as the calls for
    // check_data and check_f_data leave them.
    auto query = [this](const char* name, const QString& conn, const char* sql, const char* table = "",
                        const char* key = "") {
        return new StandingQuery(QString::fromLatin1(name), conn, QString::fromLatin1(sql), QString::fromLatin1(table),
                                 QString::fromLatin1(key), this);
    };
    Query_qx_ab = query("Query_qx_ab", conn_qx_m, "select * from qx_ab order by bid desc", "qx_ab", "bid");
    Query_qx_a1 = query("Query_qx_a1", conn_qx_f, "select * from a1 order by zid desc", "a1", "zid");
    Query_qx_a2 = query("Query_qx_a2", conn_qx_f, "select * from a2 order by zid desc", "a2", "zid");
    // The upgrade's command objects; the first never shows its rows, so it reads only one.
    check_data = query("check_data", conn_qx_m, "select * from qx_aa order by aid desc limit 1");
    // Created with no statement, and left out of the opening loop below.
    check_f_data = query("check_f_data", conn_qx_f, "");
    // Opened when the main window loads the current book.
    Query_zhangben = new StandingQuery(QStringLiteral("Query_zhangben"), conn_qx_m, currentBookStatement(),
                                       schema::qx_aa::table, schema::qx_aa::aid, this);

    setUpLedger();
    // Until the main window loads the current book nothing shows this query, so it starts with
    // the current book's (empty) selection instead of reading every record of every book.
    Query_qx_ab->setStatement(ledgerStatement(), {QString()});
    // Query_zhangben and check_f_data are not opened here. Each query listed is opened under the
    // file of its connection, so a failure names that file.
    for (StandingQuery* q : {Query_qx_ab, Query_qx_a1, Query_qx_a2, check_data}) {
        // Any connection other than conn_qx_m and conn_qx_f is taken for the detail file.
        const QString file = q->connection() == conn_qx_m   ? names::kMainFile
                             : q->connection() == conn_qx_f ? names::kPickFile
                                                            : names::kDetailFile;
        onFile(file, [q] { q->open(); });
    }
}

void SqliteStore::onFile(const QString& file, const std::function<void()>& step)
{
    // A start that fails names the file in words, not only in the engine's English.
    try {
        step();
    } catch (const DataFileError&) {
        throw;
    } catch (const DbError& e) {
        // The engine's code and its own text are kept and worded for this file; for example,
        // SQLITE_BUSY after the busy timeout gets describeFileFailure's BUSY wording.
        throw DataFileError(sqlite::describeFileFailure(file, e.code(), e.engineText()));
    }
}

SqliteStore::~SqliteStore()
{
    for (const QString& name : {conn_qx_m, conn_qx_f, conn_qx_u}) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void SqliteStore::openConnection(const QString& name, const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file); // bare name: resolved in the working folder, the data folder
    // Waits up to 5000 ms for a lock held by another program before failing with SQLITE_BUSY.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DbError(db.lastError().driverText(), db.lastError().nativeErrorCode().toInt());
    sqlite3* h = sqlite::handleOf(db);
    QStringList schemas{QStringLiteral("main")};
    if (file == names::kMainFile) {
        // A rollback journal in each file and a super-journal across them make such a commit
        // all-or-nothing even when the program is killed half-way.
        sqlite::exec(h, QStringLiteral("attach database ? as %1").arg(pickSchema), {names::kPickFile});
        schemas << pickSchema;
    }
    // Rollback journals and full syncing are set on every file the connection writes, the attached
    // pick file included.
    for (const QString& schema : schemas) {
        sqlite::exec(h, QStringLiteral("pragma %1.journal_mode = delete").arg(schema));
        sqlite::exec(h, QStringLiteral("pragma %1.synchronous = full").arg(schema));
    }
    registerExactSum(h);
    // Each start creates the index if it is missing; the pick-list connection gets none.
    if (file == names::kMainFile)
        sqlite::exec(h, QStringLiteral("create index if not exists qx_ab_b14 on qx_ab (b14)"));
    else if (file == names::kDetailFile)
        sqlite::exec(h, QStringLiteral("create index if not exists qx_ua_ua6 on qx_ua (ua6)"));
}

QString SqliteStore::ledgerStatement()
{
    using namespace schema;
    return QStringLiteral("select * from %1 where %2 = ? order by %3 desc").arg(qx_ab::table, qx_ab::b14, qx_ab::bid);
}

BookTotals SqliteStore::bookTotals(const QString& bookId) const
{
    using namespace schema;
    // An aggregate without group by yields exactly one row, even for a book with no records. Each
    // sum's text is copied as decsum gives it, and a NULL becomes a null QString.
    sqlite::Statement st(handleOf(conn_qx_m),
                         QStringLiteral("select decsum(%1, %7), decsum(%2, %7), decsum(%3, %7), decsum(%4, %7), "
                                        "decsum(%5, %7), decsum(%6, %7) from %8 where %9 = ?")
                             .arg(qx_ab::b5, qx_ab::b6, qx_ab::b7, qx_ab::b8, qx_ab::b9, qx_ab::b10, qx_ab::bid,
                                  qx_ab::table, qx_ab::b14));
    st.bind(1, bookId);
    BookTotals t;
    if (st.step()) {
        // These follow the order of the select: b5 to b10 fill income total, received, receivable,
        // expense total, paid and payable.
        QString* sums[] = {&t.incomeTotal, &t.received, &t.receivable, &t.expenseTotal, &t.paid, &t.payable};
        for (int i = 0; i < 6; ++i)
            *sums[i] = st.text(i);
    }
    return t;
}

bool SqliteStore::runSchemaUpgrade()
{
    const QString checkFile = QStringLiteral("check.ini");
    // Nothing runs unless check.ini's data_set/one is "1".
    if (ini::read(checkFile, QStringLiteral("data_set"), QStringLiteral("one")) != QLatin1String("1"))
        return false;
    sqlite3* main = sqlite::handleOf(QSqlDatabase::database(conn_qx_m, false));
    sqlite3* pick = sqlite::handleOf(QSqlDatabase::database(conn_qx_f, false));
    // Each step commits on its own. If one throws, the earlier ones stay done and the flag stays
    // "1". The next start then repeats the list, and the finished columns return at once because
    // their types already match.
    const struct {
        sqlite3* db;
        const char* table;
        const char* column;
        const char* type;
    } steps[] = {
        {main, "qx_ab", "b5", "NVARCHAR (25)"},  {main, "qx_ab", "b6", "NVARCHAR (25)"},
        {main, "qx_ab", "b7", "NVARCHAR (25)"},  {main, "qx_ab", "b8", "NVARCHAR (25)"},
        {main, "qx_ab", "b9", "NVARCHAR (25)"},  {main, "qx_ab", "b10", "NVARCHAR (25)"},
        {main, "qx_ab", "b3", "NVARCHAR (160)"}, {main, "qx_ab", "b4", "NVARCHAR (160)"},
        {pick, "a1", "z1", "NVARCHAR (160)"},    {pick, "a2", "z1", "NVARCHAR (160)"},
    };
    for (const auto& s : steps)
        schemaupgrade::ensureColumnType(s.db, QString::fromLatin1(s.table), QString::fromLatin1(s.column),
                                        QString::fromLatin1(s.type));
    // The flag is cleared only after every step, so the upgrade does not run again.
    ini::write(checkFile, QStringLiteral("data_set"), QStringLiteral("one"), QStringLiteral("0"));
    return true;
}

// ---- Receivables ledger, settling and period reports ----

namespace {
sqlite3* mainConnection()
{
    // Looked up by connection name without opening it; the constructor has already opened it.
    return sqlite::handleOf(QSqlDatabase::database(SqliteStore::conn_qx_m, false));
}
} // namespace

receivables::Ledger SqliteStore::receivablesLedger(const receivables::Scope& scope, bool everyCounterparty,
                                                   const QDate& asOf) const
{
    return receivables::ledger(mainConnection(), scope, everyCounterparty, asOf);
}

QVector<receivables::OpenRecord> SqliteStore::openRecords(const receivables::Scope& scope,
                                                          const QString& counterparty) const
{
    return receivables::openRecords(mainConnection(), scope, counterparty);
}

periodreport::Report SqliteStore::periodReport(const receivables::Scope& scope, std::optional<int> year) const
{
    return periodreport::compute(mainConnection(), handleOf(conn_qx_u), scope, year);
}

QVector<int> SqliteStore::reportYears(const receivables::Scope& scope) const
{
    return periodreport::years(mainConnection(), handleOf(conn_qx_u), scope);
}

QVector<receivables::Application> SqliteStore::settle(const receivables::SettleRequest& request)
{
    QVector<receivables::Application> applied = receivables::settle(mainConnection(), names::kDetailFile, request);
    // Signalled only after receivables::settle returns, so nothing is signalled if it throws; both
    // signals carry empty arguments.
    Q_EMIT recordsChanged({}, {});
    Q_EMIT detailsChanged({});
    return applied;
}
