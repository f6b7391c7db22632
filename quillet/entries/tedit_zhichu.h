#pragma once

#include "quillet/entries/editentrydialog.h"

// "修改选中的支出".
class Tedit_zhichu : public EditEntryDialog {
    Q_OBJECT
public:
    explicit Tedit_zhichu(Store* data, QWidget* parent = nullptr);

    // Every showing starts with the calendar closed.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};
