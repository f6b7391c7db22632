#pragma once

#include "quillet/core/records.h"

#include <QString>

// The three exact sums of one category's own amounts (income: total, received, receivable;
// expense: total, paid, payable), as texts ("" where nothing counts).
struct CategoryTotals {
    QString total;
    QString settled;
    QString outstanding;
};

// Every book at once: how many books there are and the six exact sums over all their records.
struct Statistics {
    qint64 books = 0;
    BookTotals totals;
};
