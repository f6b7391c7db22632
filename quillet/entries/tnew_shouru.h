#pragma once

#include "quillet/entries/newentrydialog.h"

// "新增收入": a twin of its sibling dialog; everything it does lives in the base class.
class Tnew_shouru : public NewEntryDialog {
    Q_OBJECT
public:
    explicit Tnew_shouru(Store* data, QWidget* parent = nullptr);
};
