#pragma once

#include "benchops.h"

#include <QString>

// Export of the ledger to XLSX and CSV through its 导 出 button, and import of the exported CSV
// into an empty book, against the floor: the same cells written with libxlsxwriter or stdio
// directly, and the same lines split and inserted through the SQLite C API.
namespace exchangebench {
void run(const ProgramWindows& forms, int records, const QString& folder, int reps, benchops::Report report);
} // namespace exchangebench
