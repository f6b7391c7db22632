#pragma once

#include <QDialog>

// "新增明细": an empty window until its own work is built.
class Tnew_mingxi : public QDialog {
    Q_OBJECT
public:
    explicit Tnew_mingxi(QWidget* parent = nullptr);
};
