#pragma once

#include "quillet/reports/summaryframe.h"

// The income summary: the income records of the current book.
class TFr_shouru : public SummaryFrame {
    Q_OBJECT
public:
    explicit TFr_shouru(TFr_zhangben* ledger, QWidget* parent = nullptr);
};
