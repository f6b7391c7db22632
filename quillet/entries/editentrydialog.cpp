#include "quillet/entries/editentrydialog.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/calendarheader.h"
#include "quillet/widgets/datetyping.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

EditEntryDialog::EditEntryDialog(Store* data, Category category, const Shape& shape, QPoint calendarAt, QWidget* parent)
    : EntryDialog(data, category, shape, parent)
{
    keepSettled_ = true;
    const bool income = category == Category::Income;
    addLabel(this, "bsSkinStdLabel8", QStringLiteral("类    别:"), 20, 16);
    categorySign = new QLabel(this);
    categorySign->setObjectName(income ? QStringLiteral("img_shouru") : QStringLiteral("img_zhichu"));
    categorySign->setPixmap(
        QIcon(income ? QStringLiteral(":/entries/icons/shouru.svg") : QStringLiteral(":/entries/icons/zhichu.svg"))
            .pixmap(50, 22));
    categorySign->setGeometry(88, 12, 50, 22);
    categorySign->setAccessibleName(income ? QStringLiteral("收入") : QStringLiteral("支出"));

    bsSkinDateEdit1 = new QLineEdit(this);
    bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    dateTyping_ = new DateTyping(bsSkinDateEdit1, QStringLiteral("yyyy-MM-dd")); // typed, or picked in the calendar
    bsSkinDateEdit1->setMaxLength(160);
    bsSkinDateEdit1->setGeometry(88, top() + 78, 110, 22);
    findChild<QLabel*>(QStringLiteral("bsSkinStdLabel3"))->setBuddy(bsSkinDateEdit1);

    bsSkinSpeedButton3 = new QToolButton(this);
    bsSkinSpeedButton3->setObjectName(QStringLiteral("bsSkinSpeedButton3"));
    bsSkinSpeedButton3->setIcon(QIcon(QStringLiteral(":/entries/icons/calendar.svg")));
    bsSkinSpeedButton3->setIconSize(QSize(16, 16));
    bsSkinSpeedButton3->setGeometry(200, top() + 78, 22, 22);
    bsSkinSpeedButton3->setAccessibleName(QStringLiteral("选择日期"));
    shortcutkeys::bindInInput(bsSkinDateEdit1, bsSkinSpeedButton3, shortcutkeys::dropDownKeys());

    bsSkinMonthCalendar1 = new QCalendarWidget(this);
    bsSkinMonthCalendar1->setObjectName(QStringLiteral("bsSkinMonthCalendar1"));
    bsSkinMonthCalendar1->setFirstDayOfWeek(Qt::Sunday);
    bsSkinMonthCalendar1->setSelectedDate(QDate(2013, 7, 16));
    bsSkinMonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // 265 wide; taller than the classic 150 so that six weeks in today's fonts are not clipped.
    const int height = std::min(190, shape.client.height() - calendarAt.y());
    bsSkinMonthCalendar1->setGeometry(calendarAt.x(), calendarAt.y(), 265, height);
    bsSkinMonthCalendar1->setAccessibleName(QStringLiteral("登记日期"));
    yearMonthHeader(bsSkinMonthCalendar1);
    bsSkinMonthCalendar1->hide();

    onSignal(bsSkinSpeedButton3, &QToolButton::clicked, this, &EditEntryDialog::bsSkinSpeedButton3Click);
    // A click on a day, or Enter on the selected day for keyboard users.
    onSignal(bsSkinMonthCalendar1, &QCalendarWidget::clicked, this, &EditEntryDialog::bsSkinMonthCalendar1NumberClick);
    onSignal(bsSkinMonthCalendar1, &QCalendarWidget::activated, this,
             &EditEntryDialog::bsSkinMonthCalendar1NumberClick);
    bsSkinGroupBox1->installEventFilter(this);

    // Summary, counterparty, the amounts, save, cancel, the date (and its calendar while open).
    QWidget* order[] = {bsSkinEdit4,   bsSkinEdit5,   bsSkinEdit1,     bsSkinEdit2,         bsSkinEdit3,
                        bsSkinButton1, bsSkinButton2, bsSkinDateEdit1, bsSkinMonthCalendar1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void EditEntryDialog::fill(const QString& recordId, const QString& summary, const QString& counterparty,
                           const QString& date, const QString& total, const QString& settled,
                           const QString& outstanding)
{
    RecordId = recordId;
    bsSkinEdit4->setText(summary);
    bsSkinEdit5->setText(counterparty);
    bsSkinDateEdit1->setText(date);
    filling_ = true;
    bsSkinEdit1->setAmountText(total);
    filling_ = false;
    bsSkinEdit2->setAmountText(settled);
    bsSkinEdit3->setAmountText(outstanding);
}

void EditEntryDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Every edit starts on the summary, as a new record does, wherever the last one was left.
        if (!event->spontaneous())
            bsSkinEdit4->setFocus();
        EntryDialog::showEvent(event);
    });
}

bool EditEntryDialog::takeTypedDate()
{
    return dateTyping_->commit();
}

void EditEntryDialog::bsSkinSpeedButton3Click()
{
    const QDate picked = bsSkinMonthCalendar1->selectedDate();
    bsSkinMonthCalendar1->setCurrentPage(picked.year(), picked.month());
    bsSkinMonthCalendar1->show();
    bsSkinMonthCalendar1->raise();
    bsSkinMonthCalendar1->setFocus();
}

void EditEntryDialog::bsSkinMonthCalendar1NumberClick()
{
    bsSkinDateEdit1->setText(bsSkinMonthCalendar1->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    bsSkinMonthCalendar1->hide();
}

void EditEntryDialog::FormClick()
{
    bsSkinMonthCalendar1->hide();
}

void EditEntryDialog::bsSkinGroupBox1Click()
{
    bsSkinMonthCalendar1->hide();
}

void EditEntryDialog::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        // Only the bare background: a press on a label reaches here too, and labels do not hide it.
        if (!childAt(event->position().toPoint()))
            FormClick();
        EntryDialog::mousePressEvent(event);
    });
}

bool EditEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (watched == bsSkinGroupBox1 && event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (!bsSkinGroupBox1->childAt(press->position().toPoint()))
                bsSkinGroupBox1Click();
        }
        return EntryDialog::eventFilter(watched, event);
    });
}

void EditEntryDialog::writeRecord(RecordDraft record)
{
    record.date = bsSkinDateEdit1->text();
    requireDone(data()->updateRecord(RecordId, record));
}
