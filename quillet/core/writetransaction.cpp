#include "quillet/core/writetransaction.h"

#include "quillet/core/sqlite.h"

#include <sqlite3.h>

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db), outermost_(sqlite3_get_autocommit(db) != 0)
{
    // Immediate: the write lock is taken (or waited for) before the first change, never half-way.
    sqlite::exec(db_, outermost_ ? QStringLiteral("begin immediate") : QStringLiteral("savepoint write_guard"));
}

WriteTransaction::~WriteTransaction()
{
    if (!done_)
        abandon();
}

void WriteTransaction::commit()
{
    try {
        sqlite::exec(db_, outermost_ ? QStringLiteral("commit") : QStringLiteral("release write_guard"));
    } catch (...) {
        abandon();
        throw;
    }
    done_ = true;
}

void WriteTransaction::abandon() noexcept
{
    done_ = true;
    // Errors here are of no use to anyone: the failure that got us here is already on its way.
    if (!outermost_) {
        sqlite3_exec(db_, "rollback to write_guard", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "release write_guard", nullptr, nullptr, nullptr);
        return;
    }
    // A rollback always ends the transaction; what it could not undo in the file, the journal
    // left behind undoes at the next open.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
}
