#pragma once

#include "benchops.h"

#include <QString>

// Printing the ledger: the first page of the preview, and a PDF of the whole ledger against a
// plain QPdfWriter loop drawing the same rows in the same font.
namespace printbench {
void run(const ProgramWindows& forms, int records, const QString& folder, int reps, benchops::Report report);
// The child process that measures peak memory: exports the ledger of the book in QUILLET_HOME
// to file (floor: the plain loop instead) and prints "<peak KiB> <KiB before printing>".
int child(const QString& file, bool floor);
} // namespace printbench
