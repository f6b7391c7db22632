#include "quillet/entries/entrydialog.h"

#include "quillet/common/application.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/core/recordrules.h"
#include "quillet/entries/picklistdialog.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

static void initEntriesResources()
{
    Q_INIT_RESOURCE(entries);
}

namespace {

// Amounts are converted exactly, as they are stored and summed: settled and outstanding then
// always add up to the total, whatever number of decimals was typed.
Money toAmount(const QString& text)
{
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
    l->adjustSize();
    return l;
}

QLabel* EntryDialog::addMark(QWidget* parent, const char* name, int x, int y)
{
    auto* l = new QLabel(QStringLiteral("*"), parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = labelFont();
    f.setPixelSize(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: red;"));
    l->move(x, y);
    l->adjustSize();
    return l;
}

EntryDialog::EntryDialog(Store* data, Category category, const Shape& shape, QWidget* parent)
    : QDialog(parent), data_(data), category_(category), shape_(shape)
{
    initResources();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(shape.client);
    const bool income = category == Category::Income;
    const QString tag = QStringLiteral(":/entries/icons/tag.svg");
    const int y0 = shape.top;

    addMark(this, "bsSkinStdLabel4", 10, y0);
    QLabel* summaryLabel = addLabel(this, "bsSkinStdLabel1", QStringLiteral("项目摘要:"), 20, y0);
    bsSkinEdit4 = new QLineEdit(this);
    bsSkinEdit4->setObjectName(QStringLiteral("bsSkinEdit4"));
    bsSkinEdit4->setMaxLength(recordrules::kTextMax);
    bsSkinEdit4->setGeometry(88, y0 - 2, 110, 22);
    summaryLabel->setBuddy(bsSkinEdit4);
    bsSkinSpeedButton1 = pickButton(this, "bsSkinSpeedButton1", QStringLiteral("选择项目摘要"), tag, 200, y0 - 2);
    // Tab goes from input to input; the pick list opens with a key in the input.
    shortcutkeys::bindInInput(bsSkinEdit4, bsSkinSpeedButton1, shortcutkeys::dropDownKeys());

    addMark(this, "bsSkinStdLabel5", 10, y0 + 40);
    QLabel* counterpartyLabel = addLabel(this, "bsSkinStdLabel2", QStringLiteral("单位名称:"), 20, y0 + 40);
    bsSkinEdit5 = new QLineEdit(this);
    bsSkinEdit5->setObjectName(QStringLiteral("bsSkinEdit5"));
    bsSkinEdit5->setMaxLength(recordrules::kTextMax);
    bsSkinEdit5->setGeometry(88, y0 + 38, 110, 22);
    counterpartyLabel->setBuddy(bsSkinEdit5);
    bsSkinSpeedButton2 = pickButton(this, "bsSkinSpeedButton2", QStringLiteral("选择单位名称"), tag, 200, y0 + 38);
    shortcutkeys::bindInInput(bsSkinEdit5, bsSkinSpeedButton2, shortcutkeys::dropDownKeys());

    addLabel(this, "bsSkinStdLabel3", QStringLiteral("登记日期:"), 20, y0 + 80);

    bsSkinGroupBox1 = new QGroupBox(income ? QStringLiteral("请输入收入详情") : QStringLiteral("请输入支出详情"), this);
    bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    bsSkinGroupBox1->setGeometry(240, 14, 217, 140);
    const QStringList captions =
        income ? QStringList{QStringLiteral("收入总额:"), QStringLiteral("已收金额:"), QStringLiteral("应收账款:")}
               : QStringList{QStringLiteral("支出总额:"), QStringLiteral("已付金额:"), QStringLiteral("应付账款:")};
    addMark(bsSkinGroupBox1, "bsSkinStdLabel6", 10, 32);
    const char* labelNames[] = {"bsSkinStdLabel9", "bsSkinStdLabel10", "bsSkinStdLabel11"};
    const char* inputNames[] = {"bsSkinEdit1", "bsSkinEdit2", "bsSkinEdit3"};
    const int labelTops[] = {32, 69, 106};
    const int inputTops[] = {24, 62, 102};
    AmountInput* inputs[3];
    for (int i = 0; i < 3; ++i) {
        QLabel* l = addLabel(bsSkinGroupBox1, labelNames[i], captions[i], 20, labelTops[i]);
        inputs[i] = new AmountInput(bsSkinGroupBox1);
        inputs[i]->setObjectName(QString::fromLatin1(inputNames[i]));
        inputs[i]->setGeometry(88, inputTops[i], 120, 22);
        l->setBuddy(inputs[i]);
    }
    bsSkinEdit1 = inputs[0];
    bsSkinEdit2 = inputs[1];
    bsSkinEdit3 = inputs[2];

    bsSkinButton1 = new QPushButton(QStringLiteral("保  存"), this);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton1->setGeometry(224, 168, shape.saveWidth, 33);
    bsSkinButton1->setDefault(true);
    bsSkinButton2 = new QPushButton(QStringLiteral("取  消"), this);
    bsSkinButton2->setObjectName(QStringLiteral("bsSkinButton2"));
    bsSkinButton2->setGeometry(360, 168, shape.cancelWidth, 33);
    bsSkinButton2->setAutoDefault(false);
    // A click on save or cancel leaves the focus in the input: a date still being typed is
    // checked by save and dropped by cancel, never checked after the dialog has closed.
    bsSkinButton1->setFocusPolicy(Qt::TabFocus);
    bsSkinButton2->setFocusPolicy(Qt::TabFocus);

    onSignal(bsSkinEdit1, &AmountInput::changed, this, &EntryDialog::bsSkinEdit1Change);
    onSignal(bsSkinEdit2, &AmountInput::changed, this, &EntryDialog::bsSkinEdit2Change);
    onSignal(bsSkinEdit3, &AmountInput::changed, this, &EntryDialog::bsSkinEdit3Change);
    onSignal(bsSkinSpeedButton1, &QToolButton::clicked, this, &EntryDialog::bsSkinSpeedButton1Click);
    onSignal(bsSkinSpeedButton2, &QToolButton::clicked, this, &EntryDialog::bsSkinSpeedButton2Click);
    onSignal(bsSkinButton1, &QPushButton::clicked, this, &EntryDialog::bsSkinButton1Click);
    onSignal(bsSkinButton2, &QPushButton::clicked, this, &EntryDialog::bsSkinButton2Click);
}

void EntryDialog::bsSkinEdit1Change()
{
    if (filling_)
        return;
    // A total that is no number (emptied, half typed) leaves the other two alone.
    const std::optional<Money> total = bsSkinEdit1->number();
    if (!total)
        return;
    if (!keepSettled_) {
        bsSkinEdit2->setValue(*total);
        return;
    }
    // A stored record's received or paid money is real money: a new total only changes what is
    // still open. A total below it shows a negative open amount until save refuses it.
    if (const std::optional<Money> settled = bsSkinEdit2->number()) {
        reportErrors([&] { bsSkinEdit3->setValue(*total - *settled); });
    }
}

void EntryDialog::bsSkinEdit2Change()
{
    // Runs inside the inputs' own change notification, so a conversion error is reported here
    // and the outstanding amount keeps its text.
    reportErrors([this] {
        const Money total = toAmount(bsSkinEdit1->amountText());
        const Money settled = toAmount(bsSkinEdit2->amountText());
        bsSkinEdit3->setValue(total - settled);
    });
}

void EntryDialog::bsSkinEdit3Change()
{
    if (bsSkinEdit3->amountText().isEmpty())
        bsSkinEdit3->setAmountText(QStringLiteral("0"));
}

void EntryDialog::bsSkinSpeedButton1Click()
{
    if (const std::optional<QString> picked = pickList_->pick(PickListDialog::Summary))
        bsSkinEdit4->setText(*picked);
}

void EntryDialog::bsSkinSpeedButton2Click()
{
    if (const std::optional<QString> picked = pickList_->pick(PickListDialog::Counterparty))
        bsSkinEdit5->setText(*picked);
}

void EntryDialog::bsSkinButton1Click()
{
    if (!takeTypedDate())
        return; // refused with its message; the dialog stays open
    const RecordDraft draft{category_ == Category::Income ? kIncomeCategory : kExpenseCategory,
                            QString(),
                            bsSkinEdit4->text(),
                            bsSkinEdit5->text(),
                            bsSkinEdit1->amountText(),
                            bsSkinEdit2->amountText(),
                            bsSkinEdit3->amountText()};
    if (const recordrules::Problem problem = recordrules::check(draft)) {
        // The inputs marked required are a hint to fill them, not an error.
        if (problem.fault == recordrules::Fault::Missing && problem.part != recordrules::Part::Settled) {
            messages::information(kRequiredMessage);
            return;
        }
        throw QuilletError(recordrules::message(problem, draft.category));
    }
    writeRecord(draft);
    accept();
}

void EntryDialog::bsSkinButton2Click()
{
    reject();
}
