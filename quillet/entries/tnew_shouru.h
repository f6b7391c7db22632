#pragma once

#include <QDialog>

// "新增收入": an empty window until its own work is built.
class Tnew_shouru : public QDialog {
    Q_OBJECT
public:
    explicit Tnew_shouru(QWidget* parent = nullptr);

    // The book the new record is filed under; set by the caller before every showing.
    QString BookId;
};
