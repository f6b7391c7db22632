#pragma once

#include <QDialog>

// "关于Corvane软件": an empty window until its own work is built.
class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget* parent = nullptr);
};
