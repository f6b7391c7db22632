#pragma once

#include <QDialog>

// "设置软件密码": an empty window until its own work is built.
class Tset_mima : public QDialog {
    Q_OBJECT
public:
    explicit Tset_mima(QWidget* parent = nullptr);
};
