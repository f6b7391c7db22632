#pragma once

struct sqlite3;

// Writes on one connection (and the files attached to it) that stand or fall together.
//
// Outermost it is a real transaction, and any failure, of a statement or of the commit itself
// (a full disk), ends in a rollback: the connection is back in autocommit, so no later write
// can vanish into a transaction that never commits. Inside a transaction someone else has open
// it is a savepoint of that transaction.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db); // throws DbError
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit(); // throws DbError, after rolling back

private:
    void abandon() noexcept;

    sqlite3* db_;
    bool outermost_;
    bool done_ = false;
};
