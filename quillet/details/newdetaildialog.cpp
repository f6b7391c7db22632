/*
 * Builds the dialog that adds one detail line under a record: a date picker and a label showing
 * the chosen date as yyyy-MM-dd sit over the fields that the DetailDialog base lays out. Each
 * showing the program asks for resets the inputs to an amount of 0 and today's date. The label
 * text, not the picker, is what dateText hands to the base. save sends the line to the store under
 * recordId_, which prepareFor or openFor must set before the dialog is shown.
 */
#include "quillet/details/newdetaildialog.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/datepicker.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

NewDetailDialog::NewDetailDialog(Store* store, QWidget* parent)
    : DetailDialog(store, "new_mingxi", QStringLiteral("新增明细"), Shape{QSize(398, 226), 14, 44, 94, 124, 154, 184},
                   parent)
{
    datePicker_ = new DatePicker(Qt::Sunday, this);
    datePicker_->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    // Placed 3 pixels above the date row of the shape, and given a fixed 150 by 22 size.
    datePicker_->setGeometry(kInputLeft, shape().date - 3, 150, 22);
    datePicker_->setDate(QDate::currentDate());
    dateLabel()->setBuddy(datePicker_);

    dateShown_ = new QLabel(this);
    dateShown_->setObjectName(QStringLiteral("bsSkinStdLabel9"));
    dateShown_->setGeometry(kInputLeft + 2, shape().date + 22, 150, 18);
    dateShown_->setStyleSheet(QStringLiteral("color: #4a4a4a;"));
    // Fills the label once now, because the picker's date was already set before dateChanged is
    // connected below.
    showPickedDate();

    onSignal(datePicker_, &DatePicker::dateChanged, this, &NewDetailDialog::showPickedDate);
    setFocusOrder({datePicker_});
}

void NewDetailDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Only showings the program asks for clear the inputs; a spontaneous show from the window
        // system keeps whatever was typed.
        if (!event->spontaneous())
            clearInputs();
        DetailDialog::showEvent(event);
    });
}

void NewDetailDialog::clearInputs()
{
    DetailDraft empty;
    empty.amount = QStringLiteral("0");
    showLine(empty);
    const QDate today = QDateTime::currentDateTime().date();
    datePicker_->setDate(today);
    dateShown_->setText(dayText(today)); // also when the picker already held today
}

void NewDetailDialog::showPickedDate()
{
    dateShown_->setText(dayText(datePicker_->date()));
}

bool NewDetailDialog::openFor(const QString& recordId)
{
    prepareFor(recordId);
    return exec() == QDialog::Accepted;
}

QString NewDetailDialog::dateText() const
{
    return dateShown_->text();
}

WriteResult NewDetailDialog::save(Store& store, const DetailDraft& line)
{
    return store.addDetail(recordId_, line);
}
