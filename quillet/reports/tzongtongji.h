#pragma once

#include <QDialog>

// "汇总统计": an empty window until its own work is built.
class Tzongtongji : public QDialog {
    Q_OBJECT
public:
    explicit Tzongtongji(QWidget* parent = nullptr);
};
