#pragma once

#include <QDialog>

// "切换账本": an empty window until its own work is built.
class Tqiehuan : public QDialog {
    Q_OBJECT
public:
    explicit Tqiehuan(QWidget* parent = nullptr);
};
