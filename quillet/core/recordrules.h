#pragma once

#include "quillet/core/records.h"

#include <QString>

#include <optional>

// What makes a record fit to be stored, in one place: the entry dialogs, the import's check and
// the store itself ask here. A problem names the part and what is wrong with it; each caller
// words where it was found (the import names its line).
namespace recordrules {

// The most characters a summary or a counterparty holds.
inline constexpr int kTextMax = 160;

enum class Part { Category, Summary, Counterparty, Total, Settled, Outstanding };

enum class Fault {
    None,
    Missing,
    TooLong,   // a text over kTextMax characters
    NotAmount, // an amount that is no exact number
    UnknownCategory,
};

struct Problem {
    Fault fault = Fault::None;
    Part part = Part::Category;
    QString text; // what was given, where the wording shows it

    explicit operator bool() const { return fault != Fault::None; }
};

// The first problem of a draft, in the order the entry dialogs ask: the category, the inputs
// marked required (summary, counterparty, total), the settled amount, then whether each amount
// is a number and the texts fit.
Problem check(const RecordDraft& draft);

// A text's fault: blank (as the caller trims it) or longer than kTextMax UTF-16 units.
Fault textFault(bool blank, qsizetype length);

// The name of an amount of a category's record: 收入总额, 已收金额, 应收账款 or the expense's.
QString amountName(Part part, bool income);

// The problem in the words of the entry dialogs, which the store also refuses with.
QString message(const Problem& problem, const QString& category);

// The message a draft is refused with; none when it may be stored.
std::optional<QString> validate(const RecordDraft& draft);

// The message the entry dialogs show for required inputs left empty (as information, the
// dialog staying open).
inline const QString kRequiredMessage = QStringLiteral("红色*号项必须填写");

} // namespace recordrules
