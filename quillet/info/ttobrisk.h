#pragma once

#include <QDialog>

// "Velmora办公超市 - 办公用品优之选，只展示给您最好的！": an empty window until its own work is built.
class Ttobrisk : public QDialog {
    Q_OBJECT
public:
    explicit Ttobrisk(QWidget* parent = nullptr);
};
