#pragma once

#include <QDialog>

// "新增支出": an empty window until its own work is built.
class Tnew_zhichu : public QDialog {
    Q_OBJECT
public:
    explicit Tnew_zhichu(QWidget* parent = nullptr);

    // The book the new record is filed under; set by the caller before every showing.
    QString BookId;
};
