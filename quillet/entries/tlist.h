#pragma once

#include <QDialog>

// "菜单项管理": an empty window until its own work is built.
class Tlist : public QDialog {
    Q_OBJECT
public:
    explicit Tlist(QWidget* parent = nullptr);
};
