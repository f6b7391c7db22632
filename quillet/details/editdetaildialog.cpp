#include "quillet/details/editdetaildialog.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/calendarheader.h"
#include "quillet/widgets/datetyping.h"

#include <QCalendarWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

static void initDetailsResources()
{
    Q_INIT_RESOURCE(details);
}

EditDetailDialog::EditDetailDialog(Store* store, QWidget* parent)
    : DetailDialog(store, "edit_mingxi", QStringLiteral("编辑明细"), Shape{QSize(398, 234), 16, 50, 84, 118, 152, 190},
                   parent)
{
    initDetailsResources();
    dateEdit_ = new QLineEdit(this);
    dateEdit_->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    new DateTyping(dateEdit_, QStringLiteral("yyyy-MM-dd")); // typed, or picked in the calendar
    dateEdit_->setGeometry(kInputLeft, shape().date - 3, 120, 22);
    dateLabel()->setBuddy(dateEdit_);

    calendarButton_ = new QToolButton(this);
    calendarButton_->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    calendarButton_->setIcon(QIcon(QStringLiteral(":/details/icons/rili.svg")));
    calendarButton_->setIconSize(QSize(16, 16));
    calendarButton_->setGeometry(kInputLeft + 122, shape().date - 3, 22, 22);
    calendarButton_->setToolTip(QStringLiteral("选择日期"));
    calendarButton_->setAccessibleName(QStringLiteral("选择日期"));
    calendarButton_->setFocusPolicy(Qt::StrongFocus);

    // Shown over the inputs below the date; it keeps the day last picked in it between showings.
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("bsSkinMonthCalendar1"));
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const int top = shape().date + 20;
    calendar_->setGeometry(kInputLeft, top, 265, std::min(190, shape().client.height() - top - 2));
    calendar_->setAccessibleName(QStringLiteral("日期"));
    yearMonthHeader(calendar_);
    calendar_->hide();

    onSignal(calendarButton_, &QToolButton::clicked, this, &EditDetailDialog::openCalendar);
    // A click on a day, or Enter on the selected day for keyboard users.
    onSignal(calendar_, &QCalendarWidget::clicked, this, &EditDetailDialog::takeCalendarDay);
    onSignal(calendar_, &QCalendarWidget::activated, this, &EditDetailDialog::takeCalendarDay);

    setFocusOrder({dateEdit_, calendarButton_});
    setTabOrder(cancelButton(), calendar_);
}

void EditDetailDialog::openCalendar()
{
    // Opens on the line's own day when its text is one; otherwise on the day last picked.
    const QDate own = QDate::fromString(dateEdit_->text(), QStringLiteral("yyyy-MM-dd"));
    if (own.isValid())
        calendar_->setSelectedDate(own);
    const QDate shown = calendar_->selectedDate();
    calendar_->setCurrentPage(shown.year(), shown.month());
    calendar_->show();
    calendar_->raise();
    calendar_->setFocus();
}

void EditDetailDialog::takeCalendarDay()
{
    dateEdit_->setText(calendar_->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    calendar_->hide();
    calendarButton_->setFocus();
}

void EditDetailDialog::closeCalendar()
{
    calendar_->hide();
}

void EditDetailDialog::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        // Only the bare background: a press on a label reaches here too, and labels do not hide it.
        if (!childAt(event->position().toPoint()))
            closeCalendar();
        DetailDialog::mousePressEvent(event);
    });
}

void EditDetailDialog::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        // Escape closes an open calendar first, not the whole dialog.
        if (event->key() == Qt::Key_Escape && calendar_->isVisible()) {
            closeCalendar();
            calendarButton_->setFocus();
            event->accept();
            return;
        }
        DetailDialog::keyPressEvent(event);
    });
}

void EditDetailDialog::prepareFor(const Detail& line)
{
    detailId_ = line.id;
    calendar_->hide();
    dateEdit_->setText(line.line.date);
    showLine(line.line);
}

bool EditDetailDialog::openFor(const Detail& line)
{
    prepareFor(line);
    return exec() == QDialog::Accepted;
}

QString EditDetailDialog::dateText() const
{
    return dateEdit_->text();
}

WriteResult EditDetailDialog::save(Store& store, const DetailDraft& line)
{
    return store.updateDetail(detailId_, line);
}
