#pragma once

#include "quillet/details/detaildialog.h"

class QCalendarWidget;
class QToolButton;

// "编辑明细": filled by the details window from the selected line, updates that line only.
class EditDetailDialog : public DetailDialog {
    Q_OBJECT
public:
    explicit EditDetailDialog(Store* data, QWidget* parent = nullptr);

    // The line being edited; set with the record number before every showing.
    QString DetailId;

    QLineEdit* bsSkinDateEdit1 = nullptr; // the date text, typed or picked in the calendar
    QToolButton* bsSkinSpeedButton1 = nullptr;
    QCalendarWidget* bsSkinMonthCalendar1 = nullptr;

    // The caller's fill from one line of the list: its texts as the list holds them.
    void fill(const QString& recordId, const QString& detailId, const QString& category, const QString& date,
              const QString& summary, const QString& remark, const QString& amount);
    // The details window's 修改明细: the line as listed, then shown.
    void openFor(const Detail& line);

    void bsSkinSpeedButton1Click();
    void bsSkinMonthCalendar1NumberClick();
    void FormClick();

protected:
    QString dateText() const override;
    WriteResult save(Store& data, const DetailDraft& line) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
