#pragma once

#include <QString>
#include <QVector>

namespace csvimport {

struct File;

// Who wrote a statement: a payment app or a bank. The kind decides the name shown and the
// prefix of the trade keys that stop a statement from being imported twice.
enum class StatementKind : quint8 { None, Alipay, WeChatPay, Meituan, JD, ChinaMerchantsBank, Bank, Payments };

// 支付宝账单, 微信支付账单, 招商银行流水, 银行流水, ...
QString statementName(StatementKind kind);
// Who is named where a line has no counterparty of its own (支付宝, 微信支付, 银行, ...).
QString statementSource(StatementKind kind);

// A statement as a bookkeeper reads it: where its title row is and which column holds what.
// A column is -1 where the statement has none.
struct Statement {
    StatementKind kind = StatementKind::None;
    int titleLine = -1; // index in File::lines

    QVector<int> dates; // the first that is filled gives the day (交易成功时间, then 交易创建时间)
    int time = -1;      // a time column of its own, for the trade key
    // How a line says money came in or went out: a 收/支 column, a 借贷 column, two amount
    // columns, or else the sign of the one amount.
    int direction = -1;
    int debitCredit = -1;
    int incomeAmount = -1, expenseAmount = -1;
    int amount = -1; // 实付金额 where there is one
    int counterparty = -1;
    int summary = -1;
    int tradeType = -1; // 交易类型 or 交易分类: the summary where the goods are not named
    int status = -1;
    int tradeNumber = -1;
    int currency = -1;
    int balance = -1;

    bool isStatement() const { return kind != StatementKind::None; }
};

// The statement the file is, found by its title row: the first of the first lines that names a
// day and an amount, and says how income and expense are told apart. A file of the ledger's own
// export, or any other table, is no statement (kind None).
Statement recogniseStatement(const File& file);

// A remembered rule of the user's: lines whose counterparty contains `words` get `summary`.
struct SummaryRule {
    QString words;
    QString summary;
};

} // namespace csvimport
