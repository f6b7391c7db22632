/*
 * Builds the 收款 or 付款 dialog for one counterparty: labels with its name and open amount, an amount
 * input, a date starting at the given day and a note, with OK and cancel. The direction chooses
 * the object name, title and captions. On OK the typed amount and date go to the store in one
 * settle call for the kept scope and counterparty, and its result is kept for applied() before the
 * dialog closes.
 */
#include "quillet/ledgers/settledialog.h"

#include "quillet/common/handler.h"
#include "quillet/core/money.h"
#include "quillet/core/store.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/datepicker.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace receivables;

SettleDialog::SettleDialog(Store* store, Scope scope, QString counterparty, Direction direction,
                           const QString& openAmount, const QDate& today, QWidget* parent)
    : QDialog(parent), store_(store), scope_(std::move(scope)), counterparty_(std::move(counterparty)),
      direction_(direction)
{
    const bool receive = direction_ == Direction::Receive;
    const QString verb = directionText(direction_);
    setObjectName(receive ? QStringLiteral("receiveDialog") : QStringLiteral("payDialog"));
    setWindowTitle(verb);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // An empty name is shown with the same placeholder text the receivables frame uses, while
    // counterparty_ keeps the empty string for the store.
    auto* who = new QLabel(counterparty_.isEmpty() ? QStringLiteral("（未填单位名称）") : counterparty_, this);
    who->setObjectName(QStringLiteral("counterparty"));
    auto* whoCaption = new QLabel(QStringLiteral("单位名称:"), this);
    // Each value label's accessible name joins caption and value, so a screen reader reads both at
    // once.
    who->setAccessibleName(whoCaption->text() + who->text());
    form->addRow(whoCaption, who);
    // The open amount arrives as text and is only displayed, grouped; the dialog does not check
    // the typed amount against it, the store call decides.
    auto* open = new QLabel(shownAmount(openAmount, Money::Shown::Grouped), this);
    open->setObjectName(QStringLiteral("openAmount"));
    auto* openCaption = new QLabel(receive ? QStringLiteral("未收应收账款:") : QStringLiteral("未付应付账款:"), this);
    open->setAccessibleName(openCaption->text() + open->text());
    form->addRow(openCaption, open);

    amount_ = new AmountInput(this);
    amount_->setObjectName(QStringLiteral("amount"));
    amount_->setAccessibleName(QStringLiteral("%1金额").arg(verb));
    auto* amountLabel = new QLabel(QStringLiteral("%1金额(&M):").arg(verb), this);
    amountLabel->setBuddy(amount_);
    form->addRow(amountLabel, amount_);

    date_ = new DatePicker(Qt::Sunday, this);
    date_->setObjectName(QStringLiteral("date"));
    date_->setDate(today);
    date_->setAccessibleName(QStringLiteral("%1日期").arg(verb));
    auto* dateLabel = new QLabel(QStringLiteral("%1日期(&D):").arg(verb), this);
    dateLabel->setBuddy(date_);
    form->addRow(dateLabel, date_);
    layout->addLayout(form);

    auto* note = new QLabel(QStringLiteral("金额从最早的未结记录开始冲销，每笔冲销记为该记录的一条明细。"), this);
    note->setWordWrap(true);
    note->setAccessibleName(note->text());
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(QStringLiteral("确 定"), QDialogButtonBox::AcceptRole);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setAccessibleName(QStringLiteral("确定"));
    okButton_->setDefault(true);
    cancelButton_ = buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAccessibleName(QStringLiteral("取消"));
    onSignal(okButton_, &QPushButton::clicked, this, &SettleDialog::onOk);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts in the amount input and OK is the default button, so typing an amount and
    // pressing Enter settles.
    amount_->setFocus();
}

void SettleDialog::onOk()
{
    // A refused amount throws: the error report shows why, the dialog stays as it is.
    applied_ = store_->settle({scope_, counterparty_, direction_, amount_->amountText(), date_->date()});
    // Reached only when settle returned, so applied_ holds the accepted result by the time exec()
    // returns.
    accept();
}
