#pragma once

#include "quillet/ledgers/figuresframe.h"

#include <QDate>

#include <functional>

class FigureTable;
class QCheckBox;
class QComboBox;
class QTableView;

// 往来对账: one row per counterparty with its open receivables and payables, their age, and a
// total row; 收款 / 付款 settle the selected counterparty's oldest open records first.
class ReceivablesFrame : public FiguresFrame {
    Q_OBJECT
public:
    ReceivablesFrame(Context context, QWidget* parent = nullptr);

    // The date ages are counted to; tests replace it.
    static inline std::function<QDate()> today = [] { return QDate::currentDate(); };

    enum Column { Name, Receivable, Payable, OpenCount, Oldest, Age30, Age60, Age90, AgeOver, ColumnCount };

    FigureTable* table() const { return model_; }

    void reload() override;
    // The counterparty of the selected row; nothing on the total row or without a selection.
    std::optional<QString> selectedCounterparty() const;

    // The open records of the selected counterparty (Return or a double click on its row).
    void openRecordsOfSelected();
    // The list takes the focus.
    void focusList();
    // The names print/wl.json gives the columns.
    static QStringList printFields();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onReceive(); // 收款
    void onPay();     // 付款
    void onPrint();
    void onExport(); // the rows as shown and the total row
    void fill();
    void settle(receivables::Direction direction);

    FigureTable* model_ = nullptr;
    receivables::Ledger ledger_;
    QCheckBox* allCounterparties_ = nullptr; // 全部单位
    QComboBox* agingBasis_ = nullptr;        // 账龄按 应收账款 / 应付账款
    QTableView* grid_ = nullptr;
};
