/*
 * Two dialogs for the rules that give statement lines a summary by counterparty: one asks for a
 * new rule, the other lists the stored rules and deletes them. SummaryRuleDialog::ask runs the
 * first modally and returns its trimmed words and summary only when accept let it close. accept
 * lets it close only when both fields hold something besides blanks. SummaryRulesDialog reads the
 * rules from the store into rules_, whose order matches the list rows. It deletes a rule through
 * the store by the rule's words and then reads all the rules again.
 */
#include "quillet/exchange/summaryrulesdialog.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/csvimport.h"
#include "quillet/core/errors.h"
#include "quillet/core/store.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The longest words or summary allowed, both as prefilled and as typed.
constexpr int kMaxChars = 160;

// The spoken name leaves out the caption's spacing: caption "确  定" is spoken as "确定".
QPushButton* button(const QString& caption, const QString& name, const QString& spoken, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(spoken);
    return b;
}

} // namespace

std::optional<csvimport::SummaryRule> SummaryRuleDialog::ask(const QString& counterparty, const QString& summary,
                                                             QWidget* parent)
{
    SummaryRuleDialog dialog(counterparty, summary, parent);
    // Cancel, Escape or closing the window all give no rule.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.rule();
}

SummaryRuleDialog::SummaryRuleDialog(const QString& counterparty, const QString& summary, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("summaryRuleDialog"));
    setWindowTitle(QStringLiteral("按单位定摘要"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("以后导入账单时，单位名称含有这些字的记录都用下面的摘要。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    // The words start as the counterparty, cut to kMaxChars.
    words_ = new QLineEdit(counterparty.left(kMaxChars), this);
    words_->setObjectName(QStringLiteral("ruleWords"));
    words_->setAccessibleName(QStringLiteral("单位名称含有"));
    words_->setMaxLength(kMaxChars);
    summary_ = new QLineEdit(summary.left(kMaxChars), this);
    summary_->setObjectName(QStringLiteral("ruleSummary"));
    summary_->setAccessibleName(QStringLiteral("摘要改为"));
    summary_->setMaxLength(kMaxChars);
    auto* wordsLabel = new QLabel(QStringLiteral("单位名称含有(&W):"), this);
    wordsLabel->setBuddy(words_);
    auto* summaryLabel = new QLabel(QStringLiteral("摘要改为(&S):"), this);
    summaryLabel->setBuddy(summary_);
    form->addRow(wordsLabel, words_);
    form->addRow(summaryLabel, summary_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = button(QStringLiteral("确  定"), QStringLiteral("btnOk"), QStringLiteral("确定"), this);
    // As the default button, OK is what Enter presses, so Enter goes through the same checks in
    // accept.
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("取  消"), QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The overriding accept runs here, so a click on OK is checked just as Enter is.
    onSignal(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on the summary with its text selected, so typing replaces it while the
    // prefilled words stay.
    summary_->setFocus();
    summary_->selectAll();
}

csvimport::SummaryRule SummaryRuleDialog::rule() const
{
    // Trimmed here just as accept trims when it checks, so a rule never holds leading or trailing
    // blanks.
    return {words_->text().trimmed(), summary_->text().trimmed()};
}

void SummaryRuleDialog::accept()
{
    guarded([&] {
        // Blank words keep the dialog open, with focus on the field still to fill in.
        if (words_->text().trimmed().isEmpty()) {
            messages::information(QStringLiteral("请填写单位名称含有的字。"));
            words_->setFocus();
            return;
        }
        if (summary_->text().trimmed().isEmpty()) {
            messages::information(QStringLiteral("请填写摘要。"));
            summary_->setFocus();
            return;
        }
        // This is the only place where the dialog closes as accepted.
        QDialog::accept();
    });
}

SummaryRulesDialog::SummaryRulesDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("summaryRulesDialog"));
    setWindowTitle(QStringLiteral("已记住的规则"));
    resize(420, 320);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("导入账单时按单位名称定摘要的规则(&L):"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("rules"));
    list_->setAccessibleName(QStringLiteral("已记住的规则"));
    label->setBuddy(list_);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    delete_ = button(QStringLiteral("删  除"), QStringLiteral("btnDelete"), QStringLiteral("删除"), this);
    auto* close = button(QStringLiteral("关  闭"), QStringLiteral("btnClose"), QStringLiteral("关闭"), this);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    onSignal(delete_, &QPushButton::clicked, this, &SummaryRulesDialog::onDeleteClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Delete is enabled only while some row is current.
    onSignal(list_, &QListWidget::currentRowChanged, this, [this](int row) { delete_->setEnabled(row >= 0); });
    reload();
}

void SummaryRulesDialog::reload()
{
    // rules_ is replaced as a whole, so list rows and rules_ stay matched index for index.
    rules_ = store_->summaryRules();
    list_->clear();
    for (const csvimport::SummaryRule& r : rules_)
        list_->addItem(QStringLiteral("单位名称含有“%1”→ 摘要“%2”").arg(r.words, r.summary));
    // With no stored rules, a placeholder row is shown and the list is disabled; rules_ stays
    // empty, so that row matches no rule.
    if (rules_.isEmpty())
        list_->addItem(QStringLiteral("（还没有规则）"));
    list_->setEnabled(!rules_.isEmpty());
    // Delete stays disabled after each reload until the user picks a row again.
    delete_->setEnabled(false);
}

void SummaryRulesDialog::onDeleteClicked()
{
    const int row = list_->currentRow();
    // A row outside rules_, such as the placeholder at row 0, deletes nothing.
    if (row < 0 || row >= rules_.size())
        return;
    // A rule is deleted by its words.
    requireDone(store_->deleteSummaryRule(rules_[row].words));
    // The list is read back from the store, so it shows what is actually stored after the
    // deletion.
    reload();
}
