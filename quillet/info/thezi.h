#pragma once

#include "quillet/info/webbox.h"

// "Corvane客服": the maker's customer-service page.
class Thezi : public WebBox {
    Q_OBJECT
public:
    explicit Thezi(QWidget* parent = nullptr);
};
