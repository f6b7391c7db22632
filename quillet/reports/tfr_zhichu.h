#pragma once

#include <QFrame>

class TDataModule2;

class TFr_zhichu : public QFrame {
    Q_OBJECT
public:
    explicit TFr_zhichu(QWidget* parent = nullptr);
    // Binds the frame to the data module's queries once the module exists.
    void bindData(TDataModule2* data);
};
