#pragma once

#include <QDialog>

// "记录明细": an empty window until its own work is built.
class Tmingxi : public QDialog {
    Q_OBJECT
public:
    explicit Tmingxi(QWidget* parent = nullptr);

    // Set by the ledger before showing: the record's description line and number.
    QString Description;
    QString RecordId;
};
