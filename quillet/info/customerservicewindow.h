#pragma once

#include "quillet/info/webbox.h"

// "Corvane客服": the maker's customer-service page.
class CustomerServiceWindow : public WebBox {
    Q_OBJECT
public:
    explicit CustomerServiceWindow(connectivity::State internet, QWidget* parent = nullptr);
};
