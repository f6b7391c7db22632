#pragma once

#include <QDialog>

// "修改选中的支出": an empty window until its own work is built.
class Tedit_zhichu : public QDialog {
    Q_OBJECT
public:
    explicit Tedit_zhichu(QWidget* parent = nullptr);
};
