#pragma once

#include "quillet/details/detaildialog.h"

class DatePicker;

// "新增明细": cleared at every showing, inserts one detail line under the record it was given.
class NewDetailDialog : public DetailDialog {
    Q_OBJECT
public:
    explicit NewDetailDialog(Store* store, QWidget* parent = nullptr);
    // The details window's 添加明细: a new line under this record; true when one was saved.
    bool openFor(const QString& recordId);
    // The record a line is added under while the dialog is shown without a modal loop.
    void prepareFor(const QString& recordId) { recordId_ = recordId; }
    const QString& recordId() const { return recordId_; }

protected:
    void showEvent(QShowEvent* event) override;
    QString dateText() const override;
    WriteResult save(Store& store, const DetailDraft& line) override;

private:
    void clearInputs();
    void showPickedDate();

    QString recordId_;
    DatePicker* datePicker_ = nullptr;
    QLabel* dateShown_ = nullptr; // the chosen date as yyyy-MM-dd, the text that is stored
};
