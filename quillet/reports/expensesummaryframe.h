#pragma once

#include "quillet/reports/summaryframe.h"

// The expense summary: the expense records of the current book.
class ExpenseSummaryFrame : public SummaryFrame {
    Q_OBJECT
public:
    explicit ExpenseSummaryFrame(QWidget* parent = nullptr);
};
