#pragma once

#include <QDialog>

// "修改选中的收入": an empty window until its own work is built.
class Tedit_shouru : public QDialog {
    Q_OBJECT
public:
    explicit Tedit_shouru(QWidget* parent = nullptr);
};
