#pragma once

#include <QString>

struct sqlite3;

namespace schemaupgrade {

// Makes sure table.column has the declared type (SQLite cannot alter a column, so the table is
// rebuilt with every row, index and the auto-number sequence kept). Does nothing when the
// column already has it; a failure rolls back and throws DbError.
void ensureColumnType(sqlite3* db, const QString& table, const QString& column, const QString& type);

} // namespace schemaupgrade
