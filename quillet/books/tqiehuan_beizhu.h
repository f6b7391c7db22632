#pragma once

#include <QDialog>

// "为账本填写备注": an empty window until its own work is built.
class Tqiehuan_beizhu : public QDialog {
    Q_OBJECT
public:
    explicit Tqiehuan_beizhu(QWidget* parent = nullptr);
};
