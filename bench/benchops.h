#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct ProgramWindows;

struct sqlite3;

// The operations measured on top of the ledger: saving a record, backup and restore.
namespace benchops {
using Report = void (*)(int records, const QString& op, double ours, double floor, const QString& floorName);
void run(const ProgramWindows& forms, int records, const QString& folder, int reps, sqlite3* mainDb, sqlite3* pickDb,
         Report report);
// A floor: one statement through the plain SQLite C API, its texts bound in order; readAll reads
// every column of every row as text.
void exec(sqlite3* db, const char* sql, const QStringList& params = {}, bool readAll = false);
} // namespace benchops
