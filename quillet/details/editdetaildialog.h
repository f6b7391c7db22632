#pragma once

#include "quillet/details/detaildialog.h"

class QCalendarWidget;
class QToolButton;

// "编辑明细": filled by the details window from the selected line, updates that line only.
class EditDetailDialog : public DetailDialog {
    Q_OBJECT
public:
    explicit EditDetailDialog(Store* store, QWidget* parent = nullptr);

    // The details window's 修改明细: the line as listed, shown modally; true when it was saved.
    bool openFor(const Detail& line);
    // The inputs filled from the line, for showing without a modal loop.
    void prepareFor(const Detail& line);

protected:
    QString dateText() const override;
    WriteResult save(Store& store, const DetailDraft& line) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openCalendar();
    void takeCalendarDay();
    void closeCalendar();

    QString detailId_;
    QLineEdit* dateEdit_ = nullptr; // the date text, typed or picked in the calendar
    QToolButton* calendarButton_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};
