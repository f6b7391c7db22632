#pragma once

#include <QDialog>

// "使用指南": an empty window until its own work is built.
class Thelp : public QDialog {
    Q_OBJECT
public:
    explicit Thelp(QWidget* parent = nullptr);
};
