#pragma once

#include "quillet/core/errors.h"
#include "quillet/core/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <string_view>

struct sqlite3;

// Who owes what: open receivables and payables per counterparty, their age, and settling them.
namespace receivables {

// The three amounts of one record in its own category: total, settled (received or paid) and
// outstanding (receivable or payable).
struct RecordAmounts {
    Money total;
    Money settled;
    Money outstanding;
};

// A record that cannot be counted: its number, counterparty and what is wrong, in words
// ("应收账款“abc”不是数字").
struct AmountProblem {
    QString bid;
    QString counterparty;
    QString what;
};

// The amounts of a record from its three texts in its own category (total, settled,
// outstanding; nullopt for NULL). One empty text among the three is what the other two make it
// (total = settled + outstanding), so the empty receivable of a fully received record is 0; two
// or more empty, or a text that is not a number, gives nullopt and says why in `what`.
std::optional<RecordAmounts> resolveAmounts(const std::array<std::optional<std::string_view>, 3>& texts, bool income,
                                            QString* what);
// The captions of the three amount columns of a category.
const QStringList& amountCaptions(bool income);

// Thrown when records cannot be counted; the message names each record and field (the first
// ten, then how many more).
class UnreadableAmounts : public QuilletError {
public:
    explicit UnreadableAmounts(const QVector<AmountProblem>& problems);
    const QVector<AmountProblem>& problems() const { return problems_; }

private:
    QVector<AmountProblem> problems_;
};

// Which records count: the current book only or every book.
struct Scope {
    bool allBooks = false;
    QString bookId; // when not allBooks
};

enum Aging { UpTo30, Days31To60, Days61To90, Over90, AgingCount };

// One counterparty of the ledger. Aging is by record date against `asOf`: 0 to 30 days old,
// 31 to 60, 61 to 90, more than 90 (a record dated after asOf counts as up to 30 days).
struct CounterpartyRow {
    QString name;
    Money receivable;
    Money payable;
    int openRecords = 0;
    QString oldestOpen; // the date text of its oldest open record; empty when none is open
    std::array<Money, AgingCount> receivableAging{};
    std::array<Money, AgingCount> payableAging{};
};

struct Ledger {
    QVector<CounterpartyRow> rows; // in Chinese order of the names
    CounterpartyRow total;         // name empty
};

// The ledger: one row per counterparty with something open, or every counterparty that has
// records when `everyCounterparty`. A record is open when its outstanding amount is not 0.
// Throws UnreadableAmounts, DbError.
Ledger ledger(sqlite3* main, const Scope& scope, bool everyCounterparty, const QDate& asOf);

// The age bucket of a record dated `date` (yyyy-MM-dd) on `asOf`; nullopt for an unreadable date.
std::optional<Aging> agingOf(const QString& date, const QDate& asOf);

// One open record of a counterparty, oldest first.
struct OpenRecord {
    QString bid;
    QString category; // "收入" or "支出"
    QString date;
    QString summary;
    QString bookId;
    QString bookName; // empty when the book is gone
    RecordAmounts amounts;
};
QVector<OpenRecord> openRecords(sqlite3* main, const Scope& scope, const QString& counterparty);

// 收款 applies to the receivables of income records, 付款 to the payables of expense records.
enum class Direction { Receive, Pay };
QString directionText(Direction d); // "收款" / "付款"

struct SettleRequest {
    Scope scope;
    QString counterparty;
    Direction direction = Direction::Receive;
    QString amount; // as typed
    QDate date;
};

struct Application {
    QString bid;
    Money applied;
};

// Applies the amount to the counterparty's open records of that direction, oldest date first
// (then lowest number): each record's settled amount rises and its outstanding amount falls by
// exactly what is applied, and each application is filed as a detail line of that record
// (category and summary the direction's text, the date, the amount). All in one transaction
// across the main and the detail file: on any failure nothing is written. The detail file is
// attached to `main` for the write. Throws QuilletError with a Chinese message for an amount
// that is not a positive number or more than is open; UnreadableAmounts; DbError.
QVector<Application> settle(sqlite3* main, const QString& detailFile, const SettleRequest& request);

// An amount as the program writes it: two decimals, and every further one the value has.
QString amountText(const Money& m);

} // namespace receivables
