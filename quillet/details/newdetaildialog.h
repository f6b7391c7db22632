#pragma once

#include "quillet/details/detaildialog.h"

class DatePicker;

// "新增明细": cleared at every showing, inserts one detail line under the record it was given.
class NewDetailDialog : public DetailDialog {
    Q_OBJECT
public:
    explicit NewDetailDialog(Store* data, QWidget* parent = nullptr);
    // The details window's 添加明细: a new line under this record.
    void openFor(const QString& recordId);

    DatePicker* bsSkinDateEdit1 = nullptr;
    QLabel* bsSkinStdLabel9 = nullptr; // the chosen date as yyyy-MM-dd, the text that is stored

    void FormShow();
    void bsSkinDateEdit1DateChange();

protected:
    void showEvent(QShowEvent* event) override;
    QString dateText() const override;
    WriteResult save(Store& data, const DetailDraft& line) override;
};
