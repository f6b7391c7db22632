#pragma once

#include <QString>

#include <functional>

struct Forms;

struct sqlite3;

// The operations measured on top of the ledger: saving a record, backup and restore.
namespace benchops {
using Report = void (*)(int records, const QString& op, double ours, double floor, const QString& floorName);
void run(const Forms& forms, int records, const QString& folder, int reps, sqlite3* mainDb, sqlite3* pickDb,
         Report report);
} // namespace benchops
