// The store's detail lines, summary reads and overall statistics.

#include "quillet/core/sqlitestore.h"

#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"

#include <QSqlDatabase>

namespace {

sqlite3* handle(const QString& connection)
{
    return sqlite::handleOf(QSqlDatabase::database(connection, false));
}

// The exact sum of each amount column, as the book totals are computed.
QString sums(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << QStringLiteral("decsum(%1, bid)").arg(c);
    return out.join(QStringLiteral(", "));
}

QStringList row(sqlite::Statement& st, int count)
{
    QStringList out;
    const bool any = st.step();
    for (int i = 0; i < count; ++i) {
        const QString v = any ? st.text(i) : QString();
        out << (v.isNull() ? QString(QLatin1String("")) : v);
    }
    return out;
}

} // namespace

void SqliteStore::reloadDetails(const QString& recordId)
{
    Query_qx_ua->close();
    Query_qx_ua->setStatement(QStringLiteral("select * from qx_ua where ua6 = ? order by uaid desc"), {recordId});
    Query_qx_ua->open();
}

void SqliteStore::addDetail(const QString& recordId, const DetailLine& line)
{
    sqlite3* db = handle(conn_qx_u);
    WriteTransaction write(db);
    sqlite::exec(db, QStringLiteral("insert into qx_ua (ua1,ua2,ua3,ua4,ua5,ua6)values (:a,:b,:c,:d,:e,:f)"),
                 {line.category, line.date, line.summary, line.remark, line.amount, recordId});
    write.commit();
    emit detailsChanged({});
}

void SqliteStore::updateDetail(const QString& detailId, const DetailLine& line)
{
    sqlite3* db = handle(conn_qx_u);
    WriteTransaction write(db);
    sqlite::exec(db, QStringLiteral("update qx_ua set ua1=:a,ua2=:b,ua3=:c,ua4=:d,ua5=:e where uaid=:f "),
                 {line.category, line.date, line.summary, line.remark, line.amount, detailId});
    write.commit();
    emit detailsChanged({});
}

void SqliteStore::deleteCurrentDetail()
{
    if (!Query_qx_ua->isOpen() || Query_qx_ua->currentRow() < 0)
        return;
    Query_qx_ua->deleteCurrent();
    emit detailsChanged({});
}

SqliteStore::DetailTotal SqliteStore::detailTotal(const QString& recordId) const
{
    sqlite::Statement st(handle(conn_qx_u), QStringLiteral("select uaid, ua5 from qx_ua where ua6 = ? order by uaid"));
    st.bind(1, recordId);
    DetailTotal total{Money(), {}};
    while (st.step()) {
        const QString amount = st.text(1);
        if (amount.trimmed().isEmpty())
            continue;
        const std::optional<Money> m = Money::parse(amount);
        if (!m) {
            return {std::nullopt, QStringLiteral("明细编号 %1 的金额“%2”不是数字").arg(st.text(0), amount)};
        }
        try {
            *total.sum += *m;
        } catch (const Money::Overflow&) {
            return {std::nullopt, QStringLiteral("明细金额合计超出可以计算的范围")};
        }
    }
    return total;
}

QString SqliteStore::categoryStatement()
{
    // instr: the category is matched as a literal substring, the book id exactly.
    return QStringLiteral("select * from qx_ab where instr(b1, ?) > 0 and b14 = ? order by bid desc");
}

bool SqliteStore::bookHasRecords(const QString& bookId) const
{
    sqlite::Statement any(handle(conn_qx_m), QStringLiteral("select 1 from qx_ab where b14 = ? limit 1"));
    any.bind(1, bookId);
    return any.step();
}

bool SqliteStore::anyRecords() const
{
    sqlite::Statement any(handle(conn_qx_m), QStringLiteral("select 1 from qx_ab limit 1"));
    return any.step();
}

QStringList SqliteStore::categoryTotals(const QString& category, const QString& bookId,
                                        const QStringList& columns) const
{
    sqlite::Statement st(handle(conn_qx_m),
                         QStringLiteral("select %1 from qx_ab where instr(b1, ?) > 0 and b14 = ?").arg(sums(columns)));
    st.bind(1, category);
    st.bind(2, bookId);
    return row(st, int(columns.size()));
}

QStringList SqliteStore::statistics() const
{
    sqlite3* db = handle(conn_qx_m);
    sqlite::Statement books(db, QStringLiteral("select count(*) as zhangbenshu from qx_aa"));
    QStringList out = row(books, 1);
    // Every record of every book; one scan gives all six exact sums.
    const QStringList columns = {QStringLiteral("b5"), QStringLiteral("b6"), QStringLiteral("b7"),
                                 QStringLiteral("b8"), QStringLiteral("b9"), QStringLiteral("b10")};
    sqlite::Statement totals(db, QStringLiteral("select %1 from qx_ab").arg(sums(columns)));
    out += row(totals, int(columns.size()));
    return out;
}
