#pragma once

#include "quillet/core/exporttable.h"

#include <QString>

namespace xlsx {

// Writes the table as one sheet of an Excel workbook: the titles in bold above the rows, amounts
// as number cells shown with two decimals, dates as date cells, texts as text cells (never run
// as a formula), column widths that fit the widest cell, the total lines below the rows. The file
// appears only when complete: false when cancelled, QuilletError naming the file when it cannot be
// written; either way nothing partial is left and an existing file keeps its content.
bool writeTable(const ExportTable& table, const QString& file, const ExportProgress& progress = {});

// The cell value of an amount text as it stands in the sheet's XML: the exact decimal (0.3,
// -20, 1250.5) when a spreadsheet number holds it exactly, nothing when it does not (more than
// fifteen digits, or not a number): such a text stays a text cell.
bool amountAsNumber(const QString& text, double* value);

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\.
QString sheetName(const QString& title);

} // namespace xlsx
