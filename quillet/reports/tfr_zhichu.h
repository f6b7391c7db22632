#pragma once

#include "quillet/reports/summaryframe.h"

// The expense summary: the expense records of the current book.
class TFr_zhichu : public SummaryFrame {
    Q_OBJECT
public:
    explicit TFr_zhichu(TFr_zhangben* ledger, QWidget* parent = nullptr);
};
