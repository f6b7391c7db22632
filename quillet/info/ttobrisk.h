#pragma once

#include "quillet/info/webbox.h"

// "Velmora办公超市 ...": the shop's page. Nothing visible opens it.
class Ttobrisk : public WebBox {
    Q_OBJECT
public:
    explicit Ttobrisk(QWidget* parent = nullptr);
};
