#pragma once

#include "quillet/core/receivables.h"

#include <QDialog>

class FigureTable;
class QTableView;

// The open records of one counterparty, oldest first (Return or a double click on a row of the
// receivables ledger).
class OpenRecordsDialog : public QDialog {
    Q_OBJECT
public:
    OpenRecordsDialog(const QVector<receivables::OpenRecord>& records, const QString& counterparty,
                      QWidget* parent = nullptr);
    FigureTable* table() const { return model_; }

private:
    FigureTable* model_ = nullptr;
    QTableView* grid_ = nullptr;
};
