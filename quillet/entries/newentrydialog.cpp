/*
 * New-record dialog behaviour. At each showing the application makes, the texts reset to an empty
 * summary and counterparty with 0.00 amounts, and the picker goes to today. The picked date is
 * kept as a yyyy-MM-dd string, and writeRecord stamps that string onto the draft before adding it
 * to the store under the book given by prepareFor or openFor. openFor runs the dialog modally and
 * returns the id that this showing's write left.
 */
#include "quillet/entries/newentrydialog.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/datepicker.h"

#include <QDateTime>
#include <QLabel>
#include <QShowEvent>

NewEntryDialog::NewEntryDialog(Store* store, Category category, const Shape& shape, Qt::DayOfWeek firstDayOfWeek,
                               QWidget* parent)
    : EntryDialog(store, category, shape, parent)
{
    datePicker_ = new DatePicker(firstDayOfWeek, this);
    datePicker_->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    datePicker_->setGeometry(88, top() + 76, 135, 22);
    datePicker_->setDate(QDate::currentDate());
    findChild<QLabel*>(QStringLiteral("bsSkinStdLabel3"))->setBuddy(datePicker_);
    onSignal(datePicker_, &DatePicker::dateChanged, this, &NewEntryDialog::takePickedDate);

    // Summary, counterparty, date, the amounts, save, cancel; the pick buttons open by key.
    const QList<QWidget*> order = textInputs() + QList<QWidget*>{datePicker_} + amountsAndButtons();
    // Starting at 1 links each control to the one before it; for example, six controls take five
    // setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void NewEntryDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Spontaneous show events come from the window system, as when a minimized window is
        // restored, so that case keeps what was typed and only the application's own show starts
        // afresh.
        if (!event->spontaneous())
            startAfresh();
        EntryDialog::showEvent(event);
    });
}

void NewEntryDialog::startAfresh()
{
    showTexts(QString(), QString(), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"));
    datePicker_->setDate(QDateTime::currentDateTime().date());
    takePickedDate(); // also when the picker already held today
    focusSummary();
}

void NewEntryDialog::takePickedDate()
{
    recordDate_ = datePicker_->date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> NewEntryDialog::openFor(const QString& bookId)
{
    prepareFor(bookId);
    // Cleared so an id written during an earlier showing is never returned for this one.
    writtenId_.clear();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return writtenId_;
}

bool NewEntryDialog::takeTypedDate()
{
    return datePicker_->takeTyped();
}

void NewEntryDialog::writeRecord(RecordDraft record)
{
    record.date = recordDate_;
    // A refused add throws out of requireDone, so writtenId_ stays empty and the dialog is not
    // accepted by this write.
    writtenId_ = requireDone(store()->addRecord(bookId_, record)).id();
}
