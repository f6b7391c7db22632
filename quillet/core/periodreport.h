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

// The report of one year by month, or of every year by year. Income and expense are placed by
// the record's date. Received and paid money is placed by the day it came in or went out: what
// 收款 / 付款 settled by the date of its detail line (read from `details`, the detail file), the
// rest of a record's settled amount (settled when it was entered) by the record's date. A record
// whose date or own amounts, or one of whose settle lines, cannot be read is named in
// UnreadableAmounts, never counted as zero. Throws UnreadableAmounts, DbError, QuilletError (range).
Report compute(sqlite3* main, sqlite3* details, const receivables::Scope& scope, std::optional<int> year);

// The years that have records, or settle lines of records, in scope; ascending.
QVector<int> years(sqlite3* main, sqlite3* details, const receivables::Scope& scope);

} // namespace periodreport
