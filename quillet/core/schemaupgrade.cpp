#include "quillet/core/schemaupgrade.h"

#include "quillet/core/errors.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/writetransaction.h"

#include <QStringList>

namespace schemaupgrade {
namespace {

// Spaces and case are ignored, so "nvarchar (25)" and "NVARCHAR(25)" both become "NVARCHAR(25)".
QString normalType(QString t)
{
    return t.remove(QLatin1Char(' ')).toUpper();
}

QString quoted(const QString& name)
{
    // An embedded double quote is doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct Column {
    QString name;
    QString type;
    bool notNull;
    QString defaultValue;
    bool primaryKey;
};

} // namespace

void ensureColumnType(sqlite3* db, const QString& table, const QString& column, const QString& type)
{
    QList<Column> columns;
    {
        sqlite::Statement st(db, QStringLiteral("pragma table_info(%1)").arg(quoted(table)));
        // Columns 1 to 5 of table_info are name, type, notnull, dflt_value and pk.
        while (st.step())
            columns.append({st.text(1), st.text(2), st.int64(3) != 0, st.text(4), st.int64(5) != 0});
    }
    int target = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            target = i;
    }
    if (target < 0)
        throw DbError(QStringLiteral("数据表 %1 中没有字段 %2").arg(table, column));
    if (normalType(columns[target].type) == normalType(type))
        return;

    QString createSql;
    QStringList indexSql;
    {
        sqlite::Statement st(db, QStringLiteral("select type, sql from sqlite_master where tbl_name = ?"));
        st.bind(1, table);
        while (st.step()) {
            // Indexes with a NULL sql are the engine's own, made for constraints, and they come
            // back with the table; only written index statements are replayed.
            if (st.text(0) == QLatin1String("table"))
                createSql = st.text(1);
            else if (st.text(0) == QLatin1String("index") && !st.isNull(1))
                indexSql << st.text(1);
        }
    }
    const bool autoIncrement = createSql.contains(QStringLiteral("autoincrement"), Qt::CaseInsensitive);

    QStringList defs;
    QStringList names;
    QStringList selects;
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        QString def = quoted(c.name) + QLatin1Char(' ');
        // The target keeps only its new type. Its primary key, not null and default are not
        // carried over, and its values are copied through a cast to text.
        if (i == target) {
            def += type; // declared as nullable, as the upgrade asks
            selects << QStringLiteral("cast(%1 as text)").arg(quoted(c.name));
        } else {
            def += c.type;
            if (c.primaryKey)
                def += autoIncrement ? QStringLiteral(" primary key autoincrement") : QStringLiteral(" primary key");
            if (c.notNull)
                def += QStringLiteral(" not null");
            // text gives a null QString for a NULL default, so only columns that have a default
            // get one.
            if (!c.defaultValue.isNull())
                def += QStringLiteral(" default ") + c.defaultValue;
            selects << quoted(c.name);
        }
        defs << def;
        names << quoted(c.name);
    }

    const QString temp = table + QStringLiteral("_upgrade");
    WriteTransaction write(db);
    {
        QString sequence;
        // Dropping the table deletes its sqlite_sequence row, and filling the copy makes a row for
        // the copy. The counter is therefore read first and written back under the table's name
        // after the rename.
        if (autoIncrement) {
            sqlite::Statement st(db, QStringLiteral("select seq from sqlite_sequence where name = ?"));
            st.bind(1, table);
            if (st.step())
                sequence = st.text(0);
        }
        sqlite::exec(db, QStringLiteral("create table %1 (%2)").arg(quoted(temp), defs.join(QStringLiteral(", "))));
        sqlite::exec(
            db, QStringLiteral("insert into %1 (%2) select %3 from %4")
                    .arg(quoted(temp), names.join(QLatin1Char(',')), selects.join(QLatin1Char(',')), quoted(table)));
        sqlite::exec(db, QStringLiteral("drop table %1").arg(quoted(table)));
        sqlite::exec(db, QStringLiteral("alter table %1 rename to %2").arg(quoted(temp), quoted(table)));
        // The drop removed the indexes. Their saved statements name the table, which exists again
        // after the rename.
        for (const QString& sql : indexSql)
            sqlite::exec(db, sql);
        if (!sequence.isNull()) {
            sqlite::exec(db, QStringLiteral("delete from sqlite_sequence where name = ?"), {table});
            sqlite::exec(db, QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"),
                         {table, sequence});
        }
    }
    write.commit();
}

} // namespace schemaupgrade
