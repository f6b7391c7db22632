#include "quillet/entries/newentrydialog.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/datepicker.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

NewEntryDialog::NewEntryDialog(Store* data, Category category, const Shape& shape, Qt::DayOfWeek firstDayOfWeek,
                               QWidget* parent)
    : EntryDialog(data, category, shape, parent)
{
    bsSkinDateEdit1 = new DatePicker(firstDayOfWeek, this);
    bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    bsSkinDateEdit1->setGeometry(88, top() + 76, 135, 22);
    bsSkinDateEdit1->setDate(QDate::currentDate());
    findChild<QLabel*>(QStringLiteral("bsSkinStdLabel3"))->setBuddy(bsSkinDateEdit1);
    onSignal(bsSkinDateEdit1, &DatePicker::dateChanged, this, &NewEntryDialog::bsSkinDateEdit1DateChange);

    // Summary, counterparty, date, the amounts, save, cancel; the pick buttons open by key.
    QWidget* order[] = {bsSkinEdit4, bsSkinEdit5, bsSkinDateEdit1, bsSkinEdit1,
                        bsSkinEdit2, bsSkinEdit3, bsSkinButton1,   bsSkinButton2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void NewEntryDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            FormShow();
        EntryDialog::showEvent(event);
    });
}

void NewEntryDialog::FormShow()
{
    bsSkinEdit1->setAmountText(QStringLiteral("0.00"));
    bsSkinEdit2->setAmountText(QStringLiteral("0.00"));
    bsSkinEdit3->setAmountText(QStringLiteral("0.00"));
    bsSkinDateEdit1->setDate(QDateTime::currentDateTime().date());
    bsSkinDateEdit1DateChange(); // also when the picker already held today
    bsSkinEdit4->clear();
    bsSkinEdit5->clear();
    bsSkinEdit4->setFocus();
}

void NewEntryDialog::bsSkinDateEdit1DateChange()
{
    RecordDateText = bsSkinDateEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool NewEntryDialog::takeTypedDate()
{
    return bsSkinDateEdit1->takeTyped();
}

void NewEntryDialog::writeRecord(RecordDraft record)
{
    record.date = RecordDateText;
    requireDone(data()->addRecord(BookId, record));
}
