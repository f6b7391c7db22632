#pragma once

#include "quillet/core/receivables.h"

#include <QDialog>

class AmountInput;
class DatePicker;
class QLabel;
class QPushButton;
class Store;

// 收款 / 付款 of one counterparty: an amount and a date, applied to its oldest open records
// first in one store operation. A refused amount keeps the dialog open with what was typed.
class SettleDialog : public QDialog {
    Q_OBJECT
public:
    SettleDialog(Store* store, receivables::Scope scope, QString counterparty, receivables::Direction direction,
                 const QString& openAmount, const QDate& today, QWidget* parent = nullptr);

    // What the last accepted settle applied, record by record.
    const QVector<receivables::Application>& applied() const { return applied_; }

private:
    void onOk();

    Store* store_;
    receivables::Scope scope_;
    QString counterparty_;
    receivables::Direction direction_;
    QVector<receivables::Application> applied_;
    AmountInput* amount_ = nullptr;
    DatePicker* date_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
