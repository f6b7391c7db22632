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

NewDetailDialog::NewDetailDialog(Store* data, QWidget* parent)
    : DetailDialog(data, "new_mingxi", QStringLiteral("新增明细"), Shape{QSize(398, 226), 14, 44, 94, 124, 154, 184},
                   parent)
{
    bsSkinDateEdit1 = new DatePicker(Qt::Sunday, this);
    bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    bsSkinDateEdit1->setGeometry(kInputLeft, shape().date - 3, 150, 22);
    bsSkinDateEdit1->setDate(QDate::currentDate());
    dateLabel()->setBuddy(bsSkinDateEdit1);

    bsSkinStdLabel9 = new QLabel(this);
    bsSkinStdLabel9->setObjectName(QStringLiteral("bsSkinStdLabel9"));
    bsSkinStdLabel9->setGeometry(kInputLeft + 2, shape().date + 22, 150, 18);
    bsSkinStdLabel9->setStyleSheet(QStringLiteral("color: #4a4a4a;"));
    bsSkinDateEdit1DateChange();

    onSignal(bsSkinDateEdit1, &DatePicker::dateChanged, this, &NewDetailDialog::bsSkinDateEdit1DateChange);
    setFocusOrder({bsSkinDateEdit1});
}

void NewDetailDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            FormShow();
        DetailDialog::showEvent(event);
    });
}

void NewDetailDialog::FormShow()
{
    bsSkinEdit1->clear();
    bsSkinEdit2->clear();
    bsSkinEdit3->clear();
    bsSkinSpinEdit1->setAmountText(QStringLiteral("0"));
    const QDate today = QDateTime::currentDateTime().date();
    bsSkinDateEdit1->setDate(today);
    bsSkinStdLabel9->setText(dayText(today)); // also when the picker already held today
    bsSkinEdit1->setFocus();
}

void NewDetailDialog::bsSkinDateEdit1DateChange()
{
    bsSkinStdLabel9->setText(dayText(bsSkinDateEdit1->date()));
}

void NewDetailDialog::openFor(const QString& recordId)
{
    RecordId = recordId;
    exec();
}

QString NewDetailDialog::dateText() const
{
    return bsSkinStdLabel9->text();
}

WriteResult NewDetailDialog::save(Store& data, const DetailDraft& line)
{
    return data.addDetail(RecordId, line);
}
