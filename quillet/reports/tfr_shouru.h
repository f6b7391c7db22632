#pragma once

#include <QFrame>

class TDataModule2;

class TFr_shouru : public QFrame {
    Q_OBJECT
public:
    explicit TFr_shouru(QWidget* parent = nullptr);
    // Binds the frame to the data module's queries once the module exists.
    void bindData(TDataModule2* data);
};
