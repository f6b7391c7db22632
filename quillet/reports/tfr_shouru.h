#pragma once

#include "quillet/reports/summaryframe.h"

// The income summary: the income records of the current book.
class TFr_shouru : public SummaryFrame {
    Q_OBJECT
public:
    explicit TFr_shouru(TFr_zhangben* ledger, QWidget* parent = nullptr);

    StandingQuery* Query_shouru = nullptr; // on conn_qx_m; the rows the grid shows
};
