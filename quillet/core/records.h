#pragma once

#include "quillet/core/errors.h"

#include <QString>
#include <QStringList>

// The values the store reads and writes, in the terms of the books. Amounts are texts as the
// files keep them (exact decimals, possibly blank); Money parses them where a sum is needed.

struct Book {
    QString id;
    QString name;
    QString created; // the date given when it was made, as typed
    QString remark;
    bool current = false;
};

// The categories a record can have.
inline const QString kIncomeCategory = QStringLiteral("收入");
inline const QString kExpenseCategory = QStringLiteral("支出");

// A record as the entry dialogs and the import hold it before it is written: the three amounts
// of its own category, as typed.
struct RecordDraft {
    QString category; // kIncomeCategory or kExpenseCategory
    QString date;
    QString summary;
    QString counterparty;
    QString total;
    QString settled;
    QString outstanding;
};

// A stored record. Only the three amounts of its category are filled.
struct Record {
    QString id;
    QString bookId;
    QString category;
    QString date;
    QString summary;
    QString counterparty;
    QString incomeTotal, received, receivable;
    QString expenseTotal, paid, payable;

    bool isIncome() const { return category == kIncomeCategory; }
    // Its own category's total, settled and outstanding amounts, as an edit starts from them.
    RecordDraft draft() const
    {
        const bool income = isIncome();
        return {category,
                date,
                summary,
                counterparty,
                income ? incomeTotal : expenseTotal,
                income ? received : paid,
                income ? receivable : payable};
    }
};

// The columns a list of records can show, in the order the ledger shows them.
enum class RecordField {
    Id,
    Category,
    Date,
    Summary,
    Counterparty,
    IncomeTotal,
    Received,
    Receivable,
    ExpenseTotal,
    Paid,
    Payable
};

// What narrows the ledger: each non-empty text must occur in its field (Latin letters without
// regard to case); an empty text adds no condition.
struct RecordSearch {
    QString category;
    QString datePrefix; // "2013-07-" or "2013"
    QString summary;
    QString counterparty;
};

// The six exact sums of a book's records, as texts ("" where nothing counts).
struct BookTotals {
    QString incomeTotal, received, receivable;
    QString expenseTotal, paid, payable;
};

// One detail line of a record as typed.
struct DetailDraft {
    QString category;
    QString date;
    QString summary;
    QString remark;
    QString amount;
};

struct Detail {
    QString id;
    QString recordId;
    DetailDraft line;
};

enum class PickList { Summaries, Counterparties };

struct PickItem {
    QString key;
    QString text;
};

// What a write did: done (with the new row's id where it made one), or refused with the reason
// a person reads, in which case nothing was written.
class [[nodiscard]] WriteResult {
public:
    static WriteResult done(const QString& id = {}) { return WriteResult(id, {}); }
    static WriteResult refused(const QString& why)
    {
        return WriteResult({}, why.isEmpty() ? QStringLiteral("操作失败") : why);
    }

    bool ok() const { return error_.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString& id() const { return id_; }
    const QString& error() const { return error_; }

private:
    WriteResult(const QString& id, const QString& error) : id_(id), error_(error) {}
    QString id_;
    QString error_;
};

// For a caller whose refusals end the handler that asked, as any other error does.
inline const WriteResult& requireDone(const WriteResult& result)
{
    if (!result)
        throw QuilletError(result.error());
    return result;
}

// Runs a write that throws on failure; what it throws becomes the refusal a person reads.
template <typename Write> WriteResult attemptWrite(Write&& write)
{
    try {
        write();
        return WriteResult::done();
    } catch (const QuilletError& e) {
        return WriteResult::refused(e.message());
    }
}
