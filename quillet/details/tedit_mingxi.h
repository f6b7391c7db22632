#pragma once

#include <QDialog>

// "编辑明细": an empty window until its own work is built.
class Tedit_mingxi : public QDialog {
    Q_OBJECT
public:
    explicit Tedit_mingxi(QWidget* parent = nullptr);
};
