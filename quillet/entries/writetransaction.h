#pragma once

#include <QString>

struct sqlite3;

// Writes on one connection that stand or fall together: a savepoint that is rolled back unless
// committed, so it also nests inside a transaction someone else has open.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit(); // throws DbError

private:
    sqlite3* db_;
    bool done_ = false;
};
