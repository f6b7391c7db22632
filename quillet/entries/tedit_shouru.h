#pragma once

#include <QDialog>

// "修改选中的收入": an empty window until its own work is built.
class Tedit_shouru : public QDialog {
    Q_OBJECT
public:
    explicit Tedit_shouru(QWidget* parent = nullptr);

    // The record being edited; set by the caller before showing.
    QString RecordId;
    // The caller's fill, in this order, so the amount coupling leaves each input with the record's own text.
    void fill(const QString& recordId, const QString& summary, const QString& counterparty, const QString& date,
              const QString& total, const QString& settled, const QString& outstanding);
};
