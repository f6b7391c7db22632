/*
 * Collects a book's name, remark, creation date and time, and on save asks the store to create the
 * book. The constructor places the widgets at fixed positions, chains their tab order and connects
 * the signals. Each non-spontaneous showing runs prepare, which resets the name, remark and time,
 * while the date picker keeps its last pick. onDateChanged caches the picked date as text, and
 * onSave joins it with the time for the store.
 */
#include "quillet/books/newbookdialog.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"
#include "quillet/widgets/datepicker.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QTimeEdit>

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Tab leaves the time field as it leaves every other input; the arrow keys move between its parts.
class TimeField : public QTimeEdit {
public:
    using QTimeEdit::QTimeEdit;

protected:
    // Calling QWidget's version bypasses QTimeEdit's own Tab handling, which steps between hour,
    // minute and second, so Tab moves to the next widget.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

NewBookDialog::NewBookDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    using namespace bookwidgets;
    setObjectName(QStringLiteral("new_zhangben"));
    setWindowTitle(QStringLiteral("新建账本"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(352, 199);

    auto* mark = new QLabel(QStringLiteral("*"), this);
    mark->setObjectName(QStringLiteral("bsSkinStdLabel4"));
    mark->setStyleSheet(QStringLiteral("color: red;"));
    mark->setFont(captionFont());
    mark->move(18, 26);
    mark->adjustSize();

    nameEdit_ = edit(this, "bsSkinEdit1", 20, QRect(110, 22, 210, 22));
    caption(this, "bsSkinStdLabel1", QStringLiteral("账本名称:"), 30, 26, nameEdit_);

    remarkEdit_ = edit(this, "bsSkinEdit2", 40, QRect(110, 62, 210, 22));
    caption(this, "bsSkinStdLabel2", QStringLiteral("备    注:"), 30, 66, remarkEdit_);

    datePicker_ = new DatePicker(Qt::Monday, this);
    datePicker_->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    datePicker_->setGeometry(110, 102, 120, 22);
    QLabel* dateCaption = caption(this, "bsSkinStdLabel3", QStringLiteral("创建日期:"), 30, 106, datePicker_);

    // Hours, minutes and seconds, each two digits; the user may overwrite them.
    timeEdit_ = new TimeField(this);
    timeEdit_->setObjectName(QStringLiteral("bsSkinTimeEdit1"));
    timeEdit_->setDisplayFormat(kTimeFormat);
    timeEdit_->setGeometry(236, 102, 84, 22);
    // "创建日期:" loses its colon, giving the accessible name "创建日期时间".
    timeEdit_->setAccessibleName(dateCaption->text().chopped(1) + QStringLiteral("时间"));

    saveButton_ = button(this, "bsSkinButton1", QStringLiteral("保  存"), QRect(110, 148, 90, 30), true);
    cancelButton_ = button(this, "bsSkinButton2", QStringLiteral("取  消"), QRect(230, 148, 90, 30));

    QWidget* order[] = {nameEdit_, remarkEdit_, datePicker_, timeEdit_, saveButton_, cancelButton_};
    // Links each widget to the next, so six widgets give five setTabOrder calls, from the name
    // field to the cancel button.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    onSignal(datePicker_, &DatePicker::dateChanged, this, &NewBookDialog::onDateChanged);
    onSignal(saveButton_, &QPushButton::clicked, this, &NewBookDialog::onSave);
    onSignal(cancelButton_, &QPushButton::clicked, this, &NewBookDialog::reject);

    // The day the program started; later showings keep whatever was picked last.
    datePicker_->setDate(QDate::currentDate());
    // Fills creationDate_ directly, so it is set whether or not setDate emits dateChanged.
    onDateChanged();
}

void NewBookDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Spontaneous shows come from the window system, such as a restore after minimizing;
        // skipping prepare for them keeps what the user already typed.
        if (!event->spontaneous())
            prepare();
        QDialog::showEvent(event);
    });
}

void NewBookDialog::prepare()
{
    timeEdit_->setTime(QTime::currentTime());
    nameEdit_->clear();
    remarkEdit_->clear();
    nameEdit_->setFocus();
}

void NewBookDialog::onDateChanged()
{
    creationDate_ = datePicker_->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void NewBookDialog::onSave()
{
    // An empty name shows the message and leaves the dialog open.
    if (nameEdit_->text().isEmpty()) {
        messages::information(kNameRequired);
        return;
    }
    // The date and time are joined by one space, for example "2026-03-05" and 14:07:09 give
    // "2026-03-05 14:07:09".
    requireDone(store_->createBook(nameEdit_->text(),
                                   creationDate_ + QLatin1Char(' ') + timeEdit_->time().toString(kTimeFormat),
                                   remarkEdit_->text()));
    accept();
}
