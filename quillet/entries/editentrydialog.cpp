/*
 * Edits one stored income or expense record on top of EntryDialog, adding a category picture, a
 * typed date field and a calendar opened from a button beside it. prepareFor or openFor copies the
 * record's id, date and the amounts of the dialog's own category into the inputs. On save, the
 * base first has the typed date checked through takeTypedDate, and writeRecord then stores the
 * draft with the date text under the same id. The calendar closes when a day is taken, or when a
 * press lands on the bare background of the dialog or of the amounts box.
 */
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

EditEntryDialog::EditEntryDialog(Store* store, Category category, const Shape& shape, QPoint calendarAt,
                                 QWidget* parent)
    : EntryDialog(store, category, shape, parent)
{
    // With this set, a new total changes only the outstanding amount and leaves the stored settled
    // amount as it is.
    keepSettled_ = true;
    const bool income = category == Category::Income;
    addLabel(this, "bsSkinStdLabel8", QStringLiteral("类    别:"), 20, 16);
    auto* categorySign = new QLabel(this);
    categorySign->setObjectName(income ? QStringLiteral("img_shouru") : QStringLiteral("img_zhichu"));
    categorySign->setPixmap(
        QIcon(income ? QStringLiteral(":/entries/icons/shouru.svg") : QStringLiteral(":/entries/icons/zhichu.svg"))
            .pixmap(50, 22));
    categorySign->setGeometry(88, 12, 50, 22);
    categorySign->setAccessibleName(income ? QStringLiteral("收入") : QStringLiteral("支出"));

    dateEdit_ = new QLineEdit(this);
    dateEdit_->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    dateTyping_ = new DateTyping(dateEdit_, QStringLiteral("yyyy-MM-dd")); // typed, or picked in the calendar
    dateEdit_->setMaxLength(160);
    dateEdit_->setGeometry(88, top() + 78, 110, 22);
    // The base constructor makes the date label without keeping a pointer to it, so it is found by
    // object name and pointed at the date field.
    findChild<QLabel*>(QStringLiteral("bsSkinStdLabel3"))->setBuddy(dateEdit_);

    auto* calendarButton = new QToolButton(this);
    calendarButton->setObjectName(QStringLiteral("bsSkinSpeedButton3"));
    calendarButton->setIcon(QIcon(QStringLiteral(":/entries/icons/calendar.svg")));
    calendarButton->setIconSize(QSize(16, 16));
    calendarButton->setGeometry(200, top() + 78, 22, 22);
    calendarButton->setAccessibleName(QStringLiteral("选择日期"));
    // The drop-down keys in the date field press the calendar button, as they do for the pick
    // buttons.
    shortcutkeys::bindInInput(dateEdit_, calendarButton, shortcutkeys::dropDownKeys());

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("bsSkinMonthCalendar1"));
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setSelectedDate(QDate(2013, 7, 16));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // 265 wide; taller than the classic 150 so that six weeks in today's fonts are not clipped.
    const int height = std::min(190, shape.client.height() - calendarAt.y());
    calendar_->setGeometry(calendarAt.x(), calendarAt.y(), 265, height);
    calendar_->setAccessibleName(QStringLiteral("登记日期"));
    yearMonthHeader(calendar_);
    calendar_->hide();

    onSignal(calendarButton, &QToolButton::clicked, this, &EditEntryDialog::openCalendar);
    // A click on a day, or Enter on the selected day for keyboard users.
    onSignal(calendar_, &QCalendarWidget::clicked, this, &EditEntryDialog::takeCalendarDay);
    onSignal(calendar_, &QCalendarWidget::activated, this, &EditEntryDialog::takeCalendarDay);
    // The amounts box is watched so that presses on its empty area close the calendar too.
    amountsBox()->installEventFilter(this);

    // Summary, counterparty, the amounts, save, cancel, the date (and its calendar while open).
    const QList<QWidget*> order = textInputs() + amountsAndButtons() + QList<QWidget*>{dateEdit_, calendar_};
    // Each widget is chained to the next, so Tab runs through them in this list's order, with the
    // calendar last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void EditEntryDialog::prepareFor(const Record& record)
{
    recordId_ = record.id;
    const bool income = category() == Category::Income;
    dateEdit_->setText(record.date);
    // Only the dialog's own category is shown: an income dialog shows incomeTotal, received and
    // receivable, and an expense dialog shows expenseTotal, paid and payable.
    showTexts(record.summary, record.counterparty, income ? record.incomeTotal : record.expenseTotal,
              income ? record.received : record.paid, income ? record.receivable : record.payable);
}

bool EditEntryDialog::openFor(const Record& record)
{
    prepareFor(record);
    return exec() == QDialog::Accepted;
}

void EditEntryDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Every edit starts on the summary, as a new record does, wherever the last one was left.
        if (!event->spontaneous())
            focusSummary();
        EntryDialog::showEvent(event);
    });
}

bool EditEntryDialog::takeTypedDate()
{
    // Returns false when the typed text is refused, and the base then keeps the dialog open.
    return dateTyping_->commit();
}

void EditEntryDialog::openCalendar()
{
    // The calendar opens on the month of its own last selected day, not on the date in the field's
    // text.
    const QDate picked = calendar_->selectedDate();
    calendar_->setCurrentPage(picked.year(), picked.month());
    calendar_->show();
    calendar_->raise();
    // The focus moves to the calendar, so Enter can take the selected day from the keyboard.
    calendar_->setFocus();
}

void EditEntryDialog::takeCalendarDay()
{
    // The picked day replaces the field text, in the same yyyy-MM-dd form that the typing helper
    // is given.
    dateEdit_->setText(calendar_->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    calendar_->hide();
}

void EditEntryDialog::closeCalendar()
{
    calendar_->hide();
}

void EditEntryDialog::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        // Only the bare background: a press on a label reaches here too, and labels do not hide it.
        if (!childAt(event->position().toPoint()))
            closeCalendar();
        EntryDialog::mousePressEvent(event);
    });
}

bool EditEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (watched == amountsBox() && event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // As on the dialog, only a press on the box's own background closes the calendar; a
            // press on an input or label inside it does not.
            if (!amountsBox()->childAt(press->position().toPoint()))
                closeCalendar();
        }
        // The event is always passed on, so the press still reaches the box.
        return EntryDialog::eventFilter(watched, event);
    });
}

void EditEntryDialog::writeRecord(RecordDraft record)
{
    // The date is read from the field at save time, after takeTypedDate has accepted it, because
    // the base leaves that draft field empty.
    record.date = dateEdit_->text();
    requireDone(store()->updateRecord(recordId_, record));
}
