#pragma once

#include "benchops.h"

struct ProgramWindows;
struct sqlite3;

// The receivables ledger and the period report opened from the navigation bar, against the same
// aggregates written as plain SQL through the SQLite C API.
namespace ledgerbench {
void run(const ProgramWindows& forms, int records, int reps, sqlite3* mainDb, benchops::Report report);
} // namespace ledgerbench
