/*
 * Holds the schema of the three data files as one static list and turns it into SQL. The lookups
 * walk that list by name and return pointers into it, valid for the whole run. createStatements
 * gives what makes a new file, tables first, then indexes, leaving out optional tables, which are
 * made later with createTable alone.
 */
#include "platform/dataschema.h"

#include "platform/names.h"

namespace dataschema {

QStringList Table::columnNames() const
{
    QStringList out;
    for (const Column& c : columns)
        out << QString(c.name);
    return out;
}

const QList<DataFile>& dataFiles()
{
    using K = KeyNumbering;
    // Built on the first call; this order of files and tables is the order dataFiles promises and
    // createStatements keeps.
    static const QList<DataFile> files{
        {names::kMainFile,
         {{qx_aa::table, {qx_aa::aid, qx_aa::a1, qx_aa::a2, qx_aa::a3, qx_aa::a6}, K::AutoNumbered, false, {}},
          {qx_ab::table,
           {qx_ab::bid, qx_ab::b1, qx_ab::b2, qx_ab::b3, qx_ab::b4, qx_ab::b5, qx_ab::b6, qx_ab::b7, qx_ab::b8,
            qx_ab::b9, qx_ab::b10, qx_ab::b14},
           K::AutoNumbered,
           false,
           {{qx_ab::bookIndex, qx_ab::b14.name}}},
          // A trade's key is its record's bid, given by qx_ab, so no numbering of its own.
          {qx_ac::table, {qx_ac::acid, qx_ac::ac1, qx_ac::ac2}, K::RowId, true, {}},
          {qx_ad::table, {qx_ad::adid, qx_ad::ad1, qx_ad::ad2}, K::AutoNumbered, true, {}}}},
        {names::kPickFile,
         {{picklist::summaries, {picklist::zid, picklist::z1}, K::AutoNumbered, false, {}},
          {picklist::counterparties, {picklist::zid, picklist::z1}, K::AutoNumbered, false, {}}}},
        {names::kDetailFile,
         {{qx_ua::table,
           {qx_ua::uaid, qx_ua::ua1, qx_ua::ua2, qx_ua::ua3, qx_ua::ua4, qx_ua::ua5, qx_ua::ua6},
           K::AutoNumbered,
           false,
           {{qx_ua::recordIndex, qx_ua::ua6.name}}},
          {qx_ub::table, {qx_ub::ub1, qx_ub::ub2, qx_ub::ub3, qx_ub::ub4, qx_ub::ub5}, K::None, false, {}}}},
    };
    return files;
}

const DataFile* dataFile(const QString& name)
{
    for (const DataFile& file : dataFiles()) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

const Table* table(QLatin1String name)
{
    for (const DataFile& file : dataFiles()) {
        for (const Table& t : file.tables) {
            if (t.name == name)
                return &t;
        }
    }
    return nullptr;
}

QString createTable(const Table& table)
{
    QStringList columns;
    for (const Column& c : table.columns) {
        // A non-key column is text of its width, so b3 gives "b3 nvarchar(160)"; qx_ub has no key
        // column, so all its columns take this form.
        if (c.kind != Kind::Key)
            columns << QStringLiteral("%1 nvarchar(%2)").arg(c.name).arg(c.width);
        else if (table.key == KeyNumbering::AutoNumbered)
            columns << QStringLiteral("%1 integer primary key autoincrement").arg(c.name);
        else
            columns << QStringLiteral("%1 integer primary key").arg(c.name);
    }
    // For qx_ac this gives "create table if not exists qx_ac (acid integer primary key, ac1
    // nvarchar(20), ac2 nvarchar(200))".
    return QStringLiteral("create table %1%2 (%3)")
        .arg(table.optional ? QStringLiteral("if not exists ") : QString(), table.name,
             columns.join(QStringLiteral(", ")));
}

QStringList createIndexes(const Table& table)
{
    QStringList out;
    for (const Index& index : table.indexes)
        out << QStringLiteral("create index if not exists %1 on %2 (%3)").arg(index.name, table.name, index.column);
    return out;
}

QStringList createStatements(const DataFile& file)
{
    QStringList tables;
    QStringList indexes;
    for (const Table& table : file.tables) {
        // An optional table is left out with its indexes, so the main file gets qx_aa and qx_ab,
        // then qx_ab_b14.
        if (table.optional)
            continue;
        tables << createTable(table);
        indexes << createIndexes(table);
    }
    // Indexes come after all tables, so each index's table already exists when it runs.
    return tables + indexes;
}

} // namespace dataschema
