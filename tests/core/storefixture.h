#pragma once

#include "builders.h"
#include "tempprogramfolder.h"

#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

#include <sqlite3.h>

// One test case's store on fresh data files in a temporary program folder.
struct StoreFixture {
    TempProgramFolder folder;
    std::unique_ptr<SqliteStore> store = std::make_unique<SqliteStore>();

    StoreFixture() { store->openCurrentBook(); }

    // The first column of every row of a statement on one connection, joined by "|".
    static QString rows(const QString& connection, const QString& statement, const QVariantList& params = {})
    {
        sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(connection, false)), statement);
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params[i]);
        QStringList out;
        while (st.step())
            out << (st.isNull(0) ? QStringLiteral("NULL") : st.text(0));
        return out.join(QLatin1Char('|'));
    }
    static void exec(const QString& connection, const QString& statement, const QVariantList& params = {})
    {
        sqlite::exec(sqlite::handleOf(QSqlDatabase::database(connection, false)), statement, params);
    }
    // Books with these ids, names "b<id>", none current.
    static void addBooks(const QStringList& ids)
    {
        for (const QString& id : ids)
            addBook({.id = id, .name = QStringLiteral("b") + id, .created = "", .remark = "", .current = "0"});
    }
    static QString currentFlags()
    {
        return rows(SqliteStore::conn_qx_m, QStringLiteral("select aid from qx_aa where a6 = '1' order by aid"));
    }
};
