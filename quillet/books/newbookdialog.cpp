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

    bsSkinEdit1 = edit(this, "bsSkinEdit1", 20, QRect(110, 22, 210, 22));
    caption(this, "bsSkinStdLabel1", QStringLiteral("账本名称:"), 30, 26, bsSkinEdit1);

    bsSkinEdit2 = edit(this, "bsSkinEdit2", 40, QRect(110, 62, 210, 22));
    caption(this, "bsSkinStdLabel2", QStringLiteral("备    注:"), 30, 66, bsSkinEdit2);

    bsSkinDateEdit1 = new DatePicker(Qt::Monday, this);
    bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    bsSkinDateEdit1->setGeometry(110, 102, 120, 22);
    QLabel* dateCaption = caption(this, "bsSkinStdLabel3", QStringLiteral("创建日期:"), 30, 106, bsSkinDateEdit1);

    // Hours, minutes and seconds, each two digits; the user may overwrite them.
    bsSkinTimeEdit1 = new TimeField(this);
    bsSkinTimeEdit1->setObjectName(QStringLiteral("bsSkinTimeEdit1"));
    bsSkinTimeEdit1->setDisplayFormat(kTimeFormat);
    bsSkinTimeEdit1->setGeometry(236, 102, 84, 22);
    bsSkinTimeEdit1->setAccessibleName(dateCaption->text().chopped(1) + QStringLiteral("时间"));

    bsSkinButton1 = button(this, "bsSkinButton1", QStringLiteral("保  存"), QRect(110, 148, 90, 30), true);
    bsSkinButton2 = button(this, "bsSkinButton2", QStringLiteral("取  消"), QRect(230, 148, 90, 30));

    QWidget* order[] = {bsSkinEdit1, bsSkinEdit2, bsSkinDateEdit1, bsSkinTimeEdit1, bsSkinButton1, bsSkinButton2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    onSignal(bsSkinDateEdit1, &DatePicker::dateChanged, this, &NewBookDialog::bsSkinDateEdit1DateChange);
    onSignal(bsSkinButton1, &QPushButton::clicked, this, &NewBookDialog::bsSkinButton1Click);
    onSignal(bsSkinButton2, &QPushButton::clicked, this, &NewBookDialog::bsSkinButton2Click);

    // The day the program started; later showings keep whatever was picked last.
    bsSkinDateEdit1->setDate(QDate::currentDate());
    bsSkinDateEdit1DateChange();
}

void NewBookDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            FormShow();
        QDialog::showEvent(event);
    });
}

void NewBookDialog::FormShow()
{
    bsSkinTimeEdit1->setTime(QTime::currentTime());
    bsSkinEdit1->clear();
    bsSkinEdit2->clear();
    bsSkinEdit1->setFocus();
}

void NewBookDialog::bsSkinDateEdit1DateChange()
{
    CreationDateText = bsSkinDateEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void NewBookDialog::bsSkinButton1Click()
{
    if (bsSkinEdit1->text().isEmpty()) {
        messages::information(kNameRequired);
        return;
    }
    requireDone(store_->createBook(bsSkinEdit1->text(),
                                   CreationDateText + QLatin1Char(' ') + bsSkinTimeEdit1->time().toString(kTimeFormat),
                                   bsSkinEdit2->text()));
    accept();
}

void NewBookDialog::bsSkinButton2Click()
{
    reject();
}
