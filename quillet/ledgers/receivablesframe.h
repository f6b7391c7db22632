#pragma once

#include "quillet/core/receivables.h"

#include <QDate>
#include <QFrame>

#include <functional>

class FigureTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class QToolButton;
class TDataModule2;

// 往来对账: one row per counterparty with its open receivables and payables, their age, and a
// total row; 收款 / 付款 settle the selected counterparty's oldest open records first.
class ReceivablesFrame : public QFrame {
    Q_OBJECT
public:
    // What the frame needs of the rest of the program: the store, the current book (id and name)
    // and the way to open its page of the usage guide.
    struct Context {
        TDataModule2* store = nullptr;
        std::function<QString()> currentBookId;
        std::function<QString()> currentBookName;
        std::function<void()> showHelp;
    };
    ReceivablesFrame(Context context, QWidget* parent = nullptr);

    // The date ages are counted to; tests replace it.
    static inline std::function<QDate()> today = [] { return QDate::currentDate(); };

    enum Column { Name, Receivable, Payable, OpenCount, Oldest, Age30, Age60, Age90, AgeOver, ColumnCount };

    QCheckBox* allCounterparties = nullptr; // 全部单位
    QCheckBox* allBooks = nullptr;          // 全部账本
    QComboBox* agingBasis = nullptr;        // 账龄按 应收账款 / 应付账款
    QTableView* grid = nullptr;
    QLabel* scopeLine = nullptr;
    FigureTable* table() const { return model_; }

    // Reads the ledger again (navigation item, 刷新, the store's signals while shown).
    void reload();
    receivables::Scope scope() const;
    // The counterparty of the selected row; nothing on the total row or without a selection.
    std::optional<QString> selectedCounterparty() const;

    void refreshClick();
    void receiveClick(); // 收款
    void payClick();     // 付款
    void openRecordsOfSelected();
    void printClick();
    // The names print/wl.json gives the columns.
    static QStringList printFields();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void settle(receivables::Direction direction);
    void followStore();

    Context context_;
    FigureTable* model_ = nullptr;
    receivables::Ledger ledger_;
    bool stale_ = true;
};
