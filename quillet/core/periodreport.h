#pragma once

#include "quillet/core/receivables.h"

#include <QString>
#include <QVector>

#include <optional>

struct sqlite3;

// How the business did: income, expense, net, received and paid per month of a year or per
// year, and the largest counterparties and summaries of that time.
namespace periodreport {

struct Figures {
    Money income;
    Money expense;
    Money received;
    Money paid;
    Money net() const { return income - expense; }
};

struct Period {
    int number = 0; // the month (1 to 12) or the year
    Figures figures;
};

// A counterparty or summary with its income and expense of the time; ranked by their sum.
struct Ranked {
    QString name;
    Money income;
    Money expense;
    Money amount() const { return income + expense; }
};

struct Report {
    std::optional<int> year; // the year reported by month; none: every year, by year
    QVector<Period> periods; // twelve months, or each year that has records, in order
    Figures total;
    QVector<Ranked> topCounterparties; // at most ten, largest first
    QVector<Ranked> topSummaries;      // at most ten, largest first
};

constexpr int kTopCount = 10;

// The report of one year by month, or of every year by year. Records are placed by their date;
// a record whose date or own amounts cannot be read is named in UnreadableAmounts, never
// counted as zero. Throws UnreadableAmounts, DbError, QuilletError (range).
Report compute(sqlite3* main, const receivables::Scope& scope, std::optional<int> year);

// The years that have records, ascending (for the year chooser).
QVector<int> years(sqlite3* main, const receivables::Scope& scope);

} // namespace periodreport
