#pragma once

#include <QDialog>

// "修改账本名称": an empty window until its own work is built.
class Tqiehuan_cmm : public QDialog {
    Q_OBJECT
public:
    explicit Tqiehuan_cmm(QWidget* parent = nullptr);
};
