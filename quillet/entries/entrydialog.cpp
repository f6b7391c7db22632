/*
 * Lays out the dialog shared by adding and editing income or expense records: summary and
 * counterparty inputs with pick buttons and completion, a date label, a box of three amounts
 * (total, settled and outstanding), and save and cancel buttons. Changes to the amounts keep
 * outstanding equal to total minus settled; when keepSettled_ is off, a new total is written into
 * settled instead. Save first lets the subclass take its date, then builds a RecordDraft from the
 * inputs and checks it with recordrules. A missing required input shows a hint and other faults
 * are thrown; only a draft that passes reaches the subclass's writeRecord, followed by accept.
 */
#include "quillet/entries/entrydialog.h"

#include "quillet/common/application.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/core/recordrules.h"
#include "quillet/entries/picklistdialog.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/picklistcompleter.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-scope function that
// initResources calls.
static void initEntriesResources()
{
    Q_INIT_RESOURCE(entries);
}

namespace {

// Amounts are converted exactly, as they are stored and summed: settled and outstanding then
// always add up to the total, whatever number of decimals was typed.
Money toAmount(const QString& text)
{
    // Text that Money::parse rejects becomes a QuilletError carrying the record rules' NotAmount
    // message.
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        throw QuilletError(recordrules::message({recordrules::Fault::NotAmount, recordrules::Part::Total, text}, {}));
    return *m;
}

QToolButton* pickButton(QWidget* parent, const char* name, const QString& caption, const QString& icon, int x, int y)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setGeometry(x, y, 22, 22);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

void EntryDialog::initResources()
{
    initEntriesResources();
}

QFont EntryDialog::labelFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    return f;
}

QLabel* EntryDialog::addLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(labelFont());
    l->move(x, y);
    // adjustSize sizes the label to fit its text, since only its position is given.
    l->adjustSize();
    return l;
}

QLabel* EntryDialog::addMark(QWidget* parent, const char* name, int x, int y)
{
    auto* l = new QLabel(QStringLiteral("*"), parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = labelFont();
    // The required mark uses the label font at 12 pixels, shown in red.
    f.setPixelSize(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: red;"));
    l->move(x, y);
    l->adjustSize();
    return l;
}

EntryDialog::EntryDialog(Store* store, Category category, const Shape& shape, QWidget* parent)
    : QDialog(parent), store_(store), category_(category), shape_(shape)
{
    initResources();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(shape.client);
    const bool income = category == Category::Income;
    const QString tag = QStringLiteral(":/entries/icons/tag.svg");
    // Rows hang off the shape's top: with a top of 48, the summary row sits at 48, the
    // counterparty at 88 and the date label at 128, with each input 2 pixels above its label.
    const int y0 = shape.top;

    addMark(this, "bsSkinStdLabel4", 10, y0);
    QLabel* summaryLabel = addLabel(this, "bsSkinStdLabel1", QStringLiteral("项目摘要:"), 20, y0);
    summaryEdit_ = new QLineEdit(this);
    summaryEdit_->setObjectName(QStringLiteral("bsSkinEdit4"));
    summaryEdit_->setMaxLength(recordrules::kTextMax);
    summaryEdit_->setGeometry(88, y0 - 2, 110, 22);
    summaryLabel->setBuddy(summaryEdit_);
    QToolButton* pickSummaryButton =
        pickButton(this, "bsSkinSpeedButton1", QStringLiteral("选择项目摘要"), tag, 200, y0 - 2);
    // Tab goes from input to input; the pick list opens with a key in the input.
    shortcutkeys::bindInInput(summaryEdit_, pickSummaryButton, shortcutkeys::dropDownKeys());

    addMark(this, "bsSkinStdLabel5", 10, y0 + 40);
    QLabel* counterpartyLabel = addLabel(this, "bsSkinStdLabel2", QStringLiteral("单位名称:"), 20, y0 + 40);
    counterpartyEdit_ = new QLineEdit(this);
    counterpartyEdit_->setObjectName(QStringLiteral("bsSkinEdit5"));
    counterpartyEdit_->setMaxLength(recordrules::kTextMax);
    counterpartyEdit_->setGeometry(88, y0 + 38, 110, 22);
    counterpartyLabel->setBuddy(counterpartyEdit_);
    QToolButton* pickCounterpartyButton =
        pickButton(this, "bsSkinSpeedButton2", QStringLiteral("选择单位名称"), tag, 200, y0 + 38);
    shortcutkeys::bindInInput(counterpartyEdit_, pickCounterpartyButton, shortcutkeys::dropDownKeys());
    // Summaries and counterparties complete from the pick lists as they are typed.
    PickListCompleter::install(summaryEdit_, store, PickList::Summaries);
    PickListCompleter::install(counterpartyEdit_, store, PickList::Counterparties);

    addLabel(this, "bsSkinStdLabel3", QStringLiteral("登记日期:"), 20, y0 + 80);

    amountsBox_ = new QGroupBox(income ? QStringLiteral("请输入收入详情") : QStringLiteral("请输入支出详情"), this);
    amountsBox_->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    amountsBox_->setGeometry(240, 14, 217, 140);
    const QStringList captions =
        income ? QStringList{QStringLiteral("收入总额:"), QStringLiteral("已收金额:"), QStringLiteral("应收账款:")}
               : QStringList{QStringLiteral("支出总额:"), QStringLiteral("已付金额:"), QStringLiteral("应付账款:")};
    // Only the total row carries a required mark; settled and outstanding have none.
    addMark(amountsBox_, "bsSkinStdLabel6", 10, 32);
    const char* labelNames[] = {"bsSkinStdLabel9", "bsSkinStdLabel10", "bsSkinStdLabel11"};
    const char* inputNames[] = {"bsSkinEdit1", "bsSkinEdit2", "bsSkinEdit3"};
    const int labelTops[] = {32, 69, 106};
    const int inputTops[] = {24, 62, 102};
    AmountInput* inputs[3];
    // Each row gets its caption label, a 120-wide AmountInput at x 88, and the label set as that
    // input's buddy.
    for (int i = 0; i < 3; ++i) {
        QLabel* l = addLabel(amountsBox_, labelNames[i], captions[i], 20, labelTops[i]);
        inputs[i] = new AmountInput(amountsBox_);
        inputs[i]->setObjectName(QString::fromLatin1(inputNames[i]));
        inputs[i]->setGeometry(88, inputTops[i], 120, 22);
        l->setBuddy(inputs[i]);
    }
    // The inputs are kept in row order: total first, then settled, then outstanding.
    totalInput_ = inputs[0];
    settledInput_ = inputs[1];
    outstandingInput_ = inputs[2];

    saveButton_ = new QPushButton(QStringLiteral("保  存"), this);
    saveButton_->setObjectName(QStringLiteral("bsSkinButton1"));
    saveButton_->setGeometry(224, 168, shape.saveWidth, 33);
    // Save is the default button, so Enter in an input saves; cancel is not auto-default, so it
    // never takes that role while it has the focus.
    saveButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取  消"), this);
    cancelButton_->setObjectName(QStringLiteral("bsSkinButton2"));
    cancelButton_->setGeometry(360, 168, shape.cancelWidth, 33);
    cancelButton_->setAutoDefault(false);
    // A click on save or cancel leaves the focus in the input: a date still being typed is
    // checked by save and dropped by cancel, never checked after the dialog has closed.
    saveButton_->setFocusPolicy(Qt::TabFocus);
    cancelButton_->setFocusPolicy(Qt::TabFocus);

    onSignal(totalInput_, &AmountInput::changed, this, &EntryDialog::onTotalChanged);
    onSignal(settledInput_, &AmountInput::changed, this, &EntryDialog::onSettledChanged);
    onSignal(outstandingInput_, &AmountInput::changed, this, &EntryDialog::onOutstandingChanged);
    onSignal(pickSummaryButton, &QToolButton::clicked, this, &EntryDialog::pickSummary);
    onSignal(pickCounterpartyButton, &QToolButton::clicked, this, &EntryDialog::pickCounterparty);
    onSignal(saveButton_, &QPushButton::clicked, this, &EntryDialog::onSaveClicked);
    onSignal(cancelButton_, &QPushButton::clicked, this, &EntryDialog::reject);
}

void EntryDialog::showTexts(const QString& summary, const QString& counterparty, const QString& total,
                            const QString& settled, const QString& outstanding)
{
    summaryEdit_->setText(summary);
    counterpartyEdit_->setText(counterparty);
    // filling_ blocks onTotalChanged while the total is set, so a stored record's settled amount
    // is not overwritten.
    filling_ = true;
    totalInput_->setAmountText(total);
    filling_ = false;
    // Settled is set before outstanding, so the stored outstanding text replaces any value
    // computed from the settled change.
    settledInput_->setAmountText(settled);
    outstandingInput_->setAmountText(outstanding);
}

QList<QWidget*> EntryDialog::textInputs() const
{
    return {summaryEdit_, counterpartyEdit_};
}

QList<QWidget*> EntryDialog::amountsAndButtons() const
{
    return {totalInput_, settledInput_, outstandingInput_, saveButton_, cancelButton_};
}

void EntryDialog::focusSummary()
{
    summaryEdit_->setFocus();
}

void EntryDialog::onTotalChanged()
{
    if (filling_)
        return;
    // A total that is no number (emptied, half typed) leaves the other two alone.
    const std::optional<Money> total = totalInput_->number();
    if (!total)
        return;
    if (!keepSettled_) {
        settledInput_->setValue(*total);
        return;
    }
    // A stored record's received or paid money is real money: a new total only changes what is
    // still open. A total below it shows a negative open amount until save refuses it.
    if (const std::optional<Money> settled = settledInput_->number()) {
        reportErrors([&] { outstandingInput_->setValue(*total - *settled); });
    }
}

void EntryDialog::onSettledChanged()
{
    // Runs inside the inputs' own change notification, so a conversion error is reported here
    // and the outstanding amount keeps its text.
    reportErrors([this] {
        // Both amounts are parsed again from their text, so an empty or half-typed total or
        // settled amount raises a conversion error here.
        const Money total = toAmount(totalInput_->amountText());
        const Money settled = toAmount(settledInput_->amountText());
        outstandingInput_->setValue(total - settled);
    });
}

void EntryDialog::onOutstandingChanged()
{
    // An emptied outstanding input shows 0 again, so the draft is built with 0 rather than an
    // empty outstanding text.
    if (outstandingInput_->amountText().isEmpty())
        outstandingInput_->setAmountText(QStringLiteral("0"));
}

void EntryDialog::pickSummary()
{
    // When no value comes back, the input keeps what was typed.
    if (const std::optional<QString> picked = pickList_->pick(PickListDialog::Summary))
        summaryEdit_->setText(*picked);
}

void EntryDialog::pickCounterparty()
{
    if (const std::optional<QString> picked = pickList_->pick(PickListDialog::Counterparty))
        counterpartyEdit_->setText(*picked);
}

void EntryDialog::onSaveClicked()
{
    // The subclass's date is checked before any text or amount is looked at.
    if (!takeTypedDate())
        return; // refused with its message; the dialog stays open
    // The second field is left empty here, and the subclass's writeRecord fills in the date.
    const RecordDraft draft{category_ == Category::Income ? kIncomeCategory : kExpenseCategory,
                            QString(),
                            summaryEdit_->text(),
                            counterpartyEdit_->text(),
                            totalInput_->amountText(),
                            settledInput_->amountText(),
                            outstandingInput_->amountText()};
    if (const recordrules::Problem problem = recordrules::check(draft)) {
        // The inputs marked required are a hint to fill them, not an error.
        if (problem.fault == recordrules::Fault::Missing && problem.part != recordrules::Part::Settled) {
            messages::information(kRequiredMessage);
            return;
        }
        throw QuilletError(recordrules::message(problem, draft.category));
    }
    // writeRecord runs only after the checks pass, and accept comes after it, so an exception from
    // writeRecord leaves the dialog open.
    writeRecord(draft);
    accept();
}
