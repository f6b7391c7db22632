/*
 * Builds the form that the detail-line dialogs share. The constructor lays out the category, date,
 * summary, amount and remark rows at the heights given in Shape, each with a label, an input and,
 * on the required rows, a red mark. The date row gets only its label here, because a subclass
 * supplies the date input, dateText and save. The subclass then calls setFocusOrder with its date
 * inputs, and showLine before showing. A click on Save checks the required fields and the amount,
 * writes through the subclass's save, and closes the dialog only after that write.
 */
#include "quillet/details/detaildialog.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/picklistcompleter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont labelFont()
{
    QFont f;
    // setFamilies tries these fonts in order and uses the first one installed, so a system that
    // has none of the first two falls back to the third.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    return f;
}

} // namespace

DetailDialog::DetailDialog(Store* store, const char* name, const QString& title, const Shape& shape, QWidget* parent)
    : QDialog(parent), store_(store), shape_(shape)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The fixed client size comes from the subclass's Shape, so the row heights and the size
    // always arrive together.
    setFixedSize(shape.client);

    // The red marks sit on category, summary and amount, the same three fields that onSaveClicked
    // refuses to save while they are empty.
    addMark("bsSkinStdLabel6", shape.category);
    QLabel* category = addLabel("bsSkinStdLabel1", QStringLiteral("类  别:"), shape.category);
    categoryEdit_ = addText("bsSkinEdit1", kCategoryMax, shape.category);
    category->setBuddy(categoryEdit_);

    // The date row has only its label here; the subclass puts its own input beside it and sets the
    // buddy through dateLabel().
    dateLabel_ = addLabel("bsSkinStdLabel2", QStringLiteral("日  期:"), shape.date);

    addMark("bsSkinStdLabel7", shape.summary);
    QLabel* summary = addLabel("bsSkinStdLabel3", QStringLiteral("摘  要:"), shape.summary);
    summaryEdit_ = addText("bsSkinEdit2", kTextMax, shape.summary);
    summary->setBuddy(summaryEdit_);
    // A line's summary completes from the records' summaries as it is typed.
    PickListCompleter::install(summaryEdit_, store, PickList::Summaries);

    addMark("bsSkinStdLabel8", shape.amount);
    QLabel* amount = addLabel("bsSkinStdLabel4", QStringLiteral("金  额:"), shape.amount);
    amountInput_ = new AmountInput(this);
    amountInput_->setObjectName(QStringLiteral("bsSkinSpinEdit1"));
    // Inputs start 3 px above the label's y so a 22 px box lines up with the label text; for an
    // amount row at 118 the box spans 115 to 137.
    amountInput_->setGeometry(kInputLeft, shape.amount - 3, 150, 22);
    amount->setBuddy(amountInput_);

    QLabel* remark = addLabel("bsSkinStdLabel5", QStringLiteral("备  注:"), shape.remark);
    remarkEdit_ = addText("bsSkinEdit3", kTextMax, shape.remark);
    remark->setBuddy(remarkEdit_);

    saveButton_ = new QPushButton(QStringLiteral("保  存"), this);
    saveButton_->setObjectName(QStringLiteral("bsSkinButton1"));
    saveButton_->setGeometry(kInputLeft, shape.buttons, 100, 30);
    // Enter in any line edit presses Save, and Cancel is kept from becoming the default when it
    // has the focus, so Enter never discards the input.
    saveButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取  消"), this);
    cancelButton_->setObjectName(QStringLiteral("bsSkinButton2"));
    cancelButton_->setGeometry(kInputLeft + 150, shape.buttons, 100, 30);
    cancelButton_->setAutoDefault(false);

    onSignal(saveButton_, &QPushButton::clicked, this, &DetailDialog::onSaveClicked);
    onSignal(cancelButton_, &QPushButton::clicked, this, &DetailDialog::reject);
}

QLabel* DetailDialog::addLabel(const char* name, const QString& text, int y)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(labelFont());
    // Labels sit at x 40 and the red marks at x 30, which places each mark just left of its label.
    l->move(40, y);
    l->adjustSize();
    return l;
}

QLineEdit* DetailDialog::addText(const char* name, int maxLength, int y)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // The length cap applies to typing and pasting; category allows kCategoryMax (20) characters,
    // summary and remark kTextMax (160).
    e->setMaxLength(maxLength);
    e->setGeometry(kInputLeft, y - 3, 250, 22);
    return e;
}

void DetailDialog::addMark(const char* name, int y)
{
    auto* l = new QLabel(QStringLiteral("*"), this);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = labelFont();
    f.setPixelSize(12);
    // The mark is the label font at 12 px instead of 14, so the asterisk stays smaller than the
    // caption beside it.
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: red;"));
    l->move(30, y);
    l->adjustSize();
}

void DetailDialog::setFocusOrder(const QList<QWidget*>& dateInputs)
{
    // The chain runs category, then the subclass's date widgets, then summary to Cancel; with two
    // date widgets that is 8 widgets linked by 7 setTabOrder calls.
    QList<QWidget*> order{categoryEdit_};
    order += dateInputs;
    order += QList<QWidget*>{summaryEdit_, amountInput_, remarkEdit_, saveButton_, cancelButton_};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void DetailDialog::showLine(const DetailDraft& line)
{
    categoryEdit_->setText(line.category);
    summaryEdit_->setText(line.summary);
    remarkEdit_->setText(line.remark);
    // The amount goes through AmountInput's own text setter rather than a numeric value, so the
    // stored text is shown as it is.
    amountInput_->setAmountText(line.amount);
    categoryEdit_->setFocus();
}

void DetailDialog::onSaveClicked()
{
    // Blanks are content: nothing is trimmed.
    if (categoryEdit_->text().isEmpty() || summaryEdit_->text().isEmpty() || amountInput_->amountText().isEmpty()) {
        // The message points to the red asterisks, which mark exactly the fields checked here.
        messages::information(kRequiredMessage);
        return;
    }
    // A half-typed amount ("-", ".") is no number and would be stored as one.
    if (!amountInput_->number())
        throw QuilletError(QStringLiteral("\"%1\" 不是有效的金额").arg(amountInput_->amountText()));
    // The details window reloads when the store announces the change; an error there is reported
    // by its own handler, so the line is written once and the dialog closes.
    requireDone(save(*store_, {categoryEdit_->text(), dateText(), summaryEdit_->text(), remarkEdit_->text(),
                               amountInput_->amountText()}));
    // Accept runs only after requireDone has returned, so the dialog closes only once the write
    // has gone through that check.
    accept();
}
