#pragma once

#include "quillet/details/detaildialog.h"

class DatePicker;

// "新增明细": cleared at every showing, inserts one detail line under the record it was given.
class Tnew_mingxi : public DetailDialog {
    Q_OBJECT
public:
    explicit Tnew_mingxi(QWidget* parent = nullptr);

    DatePicker* bsSkinDateEdit1 = nullptr;
    QLabel* bsSkinStdLabel9 = nullptr; // the chosen date as yyyy-MM-dd, the text that is stored

    void FormShow();
    void bsSkinDateEdit1DateChange();

protected:
    void showEvent(QShowEvent* event) override;
    void writeDetail(sqlite3* db) override;
};
