#pragma once

#include "quillet/reports/summaryframe.h"

// The income summary: the income records of the current book.
class IncomeSummaryFrame : public SummaryFrame {
    Q_OBJECT
public:
    explicit IncomeSummaryFrame(QWidget* parent = nullptr);
};
