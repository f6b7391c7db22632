#pragma once

#include <QString>

// Writes realistic data files into folder: several books, the current one (book 1) holding
// `records` income and expense records with two-decimal amounts and Chinese texts, the others a
// twentieth each; pick lists grown as saving grows them (one summary and one counterparty per
// record); a detail line for every tenth record.
void generateBooks(const QString& folder, int records);
