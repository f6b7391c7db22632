#pragma once

#include "quillet/info/webbox.h"

// "Velmora办公超市 ...": the shop's page. Nothing visible opens it.
class ShopWindow : public WebBox {
    Q_OBJECT
public:
    explicit ShopWindow(connectivity::State internet, QWidget* parent = nullptr);
};
