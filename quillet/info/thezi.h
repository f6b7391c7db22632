#pragma once

#include <QDialog>

// "Corvane客服": an empty window until its own work is built.
class Thezi : public QDialog {
    Q_OBJECT
public:
    explicit Thezi(QWidget* parent = nullptr);
};
