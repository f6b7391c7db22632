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

EditDetailDialog::EditDetailDialog(Store* data, QWidget* parent)
    : DetailDialog(data, "edit_mingxi", QStringLiteral("编辑明细"), Shape{QSize(398, 234), 16, 50, 84, 118, 152, 190},
                   parent)
{
    initDetailsResources();
    bsSkinDateEdit1 = new QLineEdit(this);
    bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    new DateTyping(bsSkinDateEdit1, QStringLiteral("yyyy-MM-dd")); // typed, or picked in the calendar
    bsSkinDateEdit1->setGeometry(kInputLeft, shape().date - 3, 120, 22);
    dateLabel()->setBuddy(bsSkinDateEdit1);

    bsSkinSpeedButton1 = new QToolButton(this);
    bsSkinSpeedButton1->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    bsSkinSpeedButton1->setIcon(QIcon(QStringLiteral(":/details/icons/rili.svg")));
    bsSkinSpeedButton1->setIconSize(QSize(16, 16));
    bsSkinSpeedButton1->setGeometry(kInputLeft + 122, shape().date - 3, 22, 22);
    bsSkinSpeedButton1->setToolTip(QStringLiteral("选择日期"));
    bsSkinSpeedButton1->setAccessibleName(QStringLiteral("选择日期"));
    bsSkinSpeedButton1->setFocusPolicy(Qt::StrongFocus);

    // Shown over the inputs below the date; it keeps the day last picked in it between showings.
    bsSkinMonthCalendar1 = new QCalendarWidget(this);
    bsSkinMonthCalendar1->setObjectName(QStringLiteral("bsSkinMonthCalendar1"));
    bsSkinMonthCalendar1->setFirstDayOfWeek(Qt::Sunday);
    bsSkinMonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const int top = shape().date + 20;
    bsSkinMonthCalendar1->setGeometry(kInputLeft, top, 265, std::min(190, shape().client.height() - top - 2));
    bsSkinMonthCalendar1->setAccessibleName(QStringLiteral("日期"));
    yearMonthHeader(bsSkinMonthCalendar1);
    bsSkinMonthCalendar1->hide();

    onSignal(bsSkinSpeedButton1, &QToolButton::clicked, this, &EditDetailDialog::bsSkinSpeedButton1Click);
    // A click on a day, or Enter on the selected day for keyboard users.
    onSignal(bsSkinMonthCalendar1, &QCalendarWidget::clicked, this, &EditDetailDialog::bsSkinMonthCalendar1NumberClick);
    onSignal(bsSkinMonthCalendar1, &QCalendarWidget::activated, this,
             &EditDetailDialog::bsSkinMonthCalendar1NumberClick);

    setFocusOrder({bsSkinDateEdit1, bsSkinSpeedButton1});
    setTabOrder(bsSkinButton2, bsSkinMonthCalendar1);
}

void EditDetailDialog::fill(const QString& recordId, const QString& detailId, const QString& category,
                            const QString& date, const QString& summary, const QString& remark, const QString& amount)
{
    RecordId = recordId;
    DetailId = detailId;
    bsSkinEdit1->setText(category);
    bsSkinDateEdit1->setText(date);
    bsSkinEdit2->setText(summary);
    bsSkinEdit3->setText(remark);
    bsSkinSpinEdit1->setAmountText(amount);
    bsSkinMonthCalendar1->hide();
    bsSkinEdit1->setFocus();
}

void EditDetailDialog::bsSkinSpeedButton1Click()
{
    // Opens on the line's own day when its text is one; otherwise on the day last picked.
    const QDate own = QDate::fromString(bsSkinDateEdit1->text(), QStringLiteral("yyyy-MM-dd"));
    if (own.isValid())
        bsSkinMonthCalendar1->setSelectedDate(own);
    const QDate shown = bsSkinMonthCalendar1->selectedDate();
    bsSkinMonthCalendar1->setCurrentPage(shown.year(), shown.month());
    bsSkinMonthCalendar1->show();
    bsSkinMonthCalendar1->raise();
    bsSkinMonthCalendar1->setFocus();
}

void EditDetailDialog::bsSkinMonthCalendar1NumberClick()
{
    bsSkinDateEdit1->setText(bsSkinMonthCalendar1->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    bsSkinMonthCalendar1->hide();
    bsSkinSpeedButton1->setFocus();
}

void EditDetailDialog::FormClick()
{
    bsSkinMonthCalendar1->hide();
}

void EditDetailDialog::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        // Only the bare background: a press on a label reaches here too, and labels do not hide it.
        if (!childAt(event->position().toPoint()))
            FormClick();
        DetailDialog::mousePressEvent(event);
    });
}

void EditDetailDialog::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        // Escape closes an open calendar first, not the whole dialog.
        if (event->key() == Qt::Key_Escape && bsSkinMonthCalendar1->isVisible()) {
            FormClick();
            bsSkinSpeedButton1->setFocus();
            event->accept();
            return;
        }
        DetailDialog::keyPressEvent(event);
    });
}

void EditDetailDialog::openFor(const Detail& line)
{
    const DetailDraft& l = line.line;
    fill(line.recordId, line.id, l.category, l.date, l.summary, l.remark, l.amount);
    exec();
}

QString EditDetailDialog::dateText() const
{
    return bsSkinDateEdit1->text();
}

WriteResult EditDetailDialog::save(Store& data, const DetailDraft& line)
{
    return data.updateDetail(DetailId, line);
}
