#pragma once

#include <QDialog>

// "新建账本": an empty window until its own work is built.
class Tnew_zhangben : public QDialog {
    Q_OBJECT
public:
    explicit Tnew_zhangben(QWidget* parent = nullptr);
};
