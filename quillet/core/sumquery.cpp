/*
 * Keeps one book total read from SQLite and tells listeners when it changes. refresh first closes
 * (emitting changed if it was open), binds the book id into a decsum query over the chosen column
 * of qx_ab, takes the first row's text, then opens and emits changed again. setResult reaches the
 * same open state with a value from elsewhere. A null result becomes an empty text, and a failed
 * read leaves the query closed after the first signal.
 */
#include "quillet/core/sumquery.h"

#include "quillet/core/sqlite.h"

#include <QSqlDatabase>

SumQuery::SumQuery(const QString& name, const QString& connection, const QString& column, QObject* parent)
    : QObject(parent), connection_(connection), column_(column)
{
    setObjectName(name);
}

void SumQuery::close()
{
    // Closing an already closed query changes nothing and emits no signal.
    if (!open_)
        return;
    open_ = false;
    value_.clear();
    Q_EMIT changed();
}

void SumQuery::refresh(const QString& bookId)
{
    close();
    statement_ = statementFor(column_);
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(connection_, false)), statement_);
    st.bind(1, bookId);
    QString value;
    if (st.step())
        value = st.text(0);
    value_ = value.isNull() ? QString(QLatin1String("")) : value;
    open_ = true;
    Q_EMIT changed();
}

QString SumQuery::statementFor(const QString& column)
{
    return QStringLiteral("select decsum(%1, bid) as tt1 from qx_ab where b14 = ?").arg(column);
}

void SumQuery::setResult(const QString& bookId, const QString& value)
{
    Q_UNUSED(bookId);
    statement_ = statementFor(column_);
    value_ = value.isNull() ? QString(QLatin1String("")) : value;
    open_ = true;
    Q_EMIT changed();
}
