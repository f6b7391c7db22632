#include "quillet/entries/writetransaction.h"

#include "quillet/data/sqlite.h"

#include <sqlite3.h>

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db)
{
    sqlite::exec(db_, QStringLiteral("savepoint entry_write"));
}

WriteTransaction::~WriteTransaction()
{
    if (done_)
        return;
    // Errors here are of no use to anyone: the statement that failed is already being reported.
    sqlite3_exec(db_, "rollback to entry_write", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "release entry_write", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit()
{
    sqlite::exec(db_, QStringLiteral("release entry_write"));
    done_ = true;
}
