#pragma once

#include <QFrame>

class StandingQuery;
class TDataModule2;

// The ledger of the current book. It owns the current book row (Query_zhangben), from which
// every other form reads the current book id and name.
class TFr_zhangben : public QFrame {
    Q_OBJECT
public:
    explicit TFr_zhangben(QWidget* parent = nullptr);
    // Binds the frame to the data module's queries once the module exists.
    void bindData(TDataModule2* data);

    StandingQuery* Query_zhangben = nullptr;  // on conn_qx_m; its statement is set by others

    // Current book id (aid) and name (a1) as text; empty when no book is current.
    QString currentBookId() const;
    QString currentBookName() const;

    // Opens the current book row: the row of qx_aa whose a6 is the current flag.
    void openCurrentBook();
    // Reload of the ledger list for the current book (no titles, no totals).
    void reloadLedger();
    // Book-total refresh for the current book.
    void refreshTotals();
    // The plain column titles, which removes any sort arrow.
    void resetTitles();

    // Navigation item "账 本": this frame alone visible, ledger reloaded, plain titles.
    void showLedger();

    // Toolbar handlers other frames reuse (the welcome frame's shortcuts).
    void bsSkinSpeedButton2Click();  // 新收入
    void bsSkinSpeedButton3Click();  // 新支出

private:
    TDataModule2* data_ = nullptr;
};
