#pragma once

#include "quillet/core/statement.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class Store;

// "按单位定摘要": a rule that the lines of statements whose counterparty contains some words get
// the user's own summary (美团 → 餐费). The words start as the chosen line's counterparty.
class SummaryRuleDialog : public QDialog {
    Q_OBJECT
public:
    // The rule the user made, or none when cancelled.
    static std::optional<csvimport::SummaryRule> ask(const QString& counterparty, const QString& summary,
                                                     QWidget* parent);

private:
    SummaryRuleDialog(const QString& counterparty, const QString& summary, QWidget* parent);
    csvimport::SummaryRule rule() const;
    void accept() override;

    QLineEdit* words_ = nullptr;
    QLineEdit* summary_ = nullptr;
};

// "已记住的规则": the rules made in earlier imports, each of which can be deleted.
class SummaryRulesDialog : public QDialog {
    Q_OBJECT
public:
    SummaryRulesDialog(Store* store, QWidget* parent);

private:
    void reload();
    void onDeleteClicked();

    Store* store_;
    QVector<csvimport::SummaryRule> rules_;
    QListWidget* list_ = nullptr;
    QPushButton* delete_ = nullptr;
};
