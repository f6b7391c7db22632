/*
 * Decides whether a record draft may be stored, and words the refusal. check tests the draft in a
 * fixed order and returns only the first Problem it finds. message turns a Problem into the
 * dialogs' text, asking amountName for the settled amount's name. validate chains the two and
 * gives nullopt when check finds nothing.
 */
#include "quillet/core/recordrules.h"

#include "quillet/core/money.h"

namespace recordrules {

// Blank wins over length, so textFault(true, 500) is Missing. The limit is inclusive: 160 units
// pass and 161 are TooLong.
Fault textFault(bool blank, qsizetype length)
{
    if (blank)
        return Fault::Missing;
    return length > kTextMax ? Fault::TooLong : Fault::None;
}

Problem check(const RecordDraft& draft)
{
    // Any other text is refused first, the empty one included, and the given text is kept so the
    // message can quote it.
    if (draft.category != kIncomeCategory && draft.category != kExpenseCategory)
        return {Fault::UnknownCategory, Part::Category, draft.category};
    // The inputs marked with a red star first, as one problem: the dialog names none of them.
    if (draft.summary.isEmpty())
        return {Fault::Missing, Part::Summary, {}};
    if (draft.counterparty.isEmpty())
        return {Fault::Missing, Part::Counterparty, {}};
    if (draft.total.isEmpty())
        return {Fault::Missing, Part::Total, {}};
    // An emptied settled amount would leave a record that cannot be edited again.
    if (draft.settled.isEmpty())
        return {Fault::Missing, Part::Settled, {}};
    // A half-typed amount ("-", ".") is no number: stored, it would break every total of the book.
    const std::pair<Part, const QString*> amounts[] = {
        {Part::Total, &draft.total}, {Part::Settled, &draft.settled}, {Part::Outstanding, &draft.outstanding}};
    // Total and settled are known to be non-empty here. A blank outstanding amount is allowed and
    // skipped; only a non-empty text that Money::parse rejects is a fault.
    for (const auto& [part, text] : amounts) {
        if (!text->isEmpty() && !Money::parse(*text))
            return {Fault::NotAmount, part, *text};
    }
    for (const auto& [part, text] :
         {std::pair{Part::Summary, &draft.summary}, {Part::Counterparty, &draft.counterparty}}) {
        // Both texts were checked for emptiness above, so blank is passed as false and only the
        // length can fault.
        if (const Fault f = textFault(false, text->size()); f != Fault::None)
            return {f, part, *text};
    }
    return {};
}

QString amountName(Part part, bool income)
{
    switch (part) {
    case Part::Total:
        return income ? QStringLiteral("收入总额") : QStringLiteral("支出总额");
    case Part::Settled:
        return income ? QStringLiteral("已收金额") : QStringLiteral("已付金额");
    case Part::Outstanding:
        return income ? QStringLiteral("应收账款") : QStringLiteral("应付账款");
    case Part::Category:
    case Part::Summary:
    case Part::Counterparty:
        break;
    }
    return {};
}

QString message(const Problem& problem, const QString& category)
{
    switch (problem.fault) {
    case Fault::None:
        return {};
    case Fault::UnknownCategory:
        return QStringLiteral("未知的收支类别\"%1\"").arg(problem.text);
    case Fault::Missing:
        // Only an empty settled amount gets its own wording: on an income draft it names 已收金额, on
        // any other category 已付金额. Every other Missing part shares kRequiredMessage.
        if (problem.part == Part::Settled)
            return QStringLiteral("%1不能为空").arg(amountName(Part::Settled, category == kIncomeCategory));
        return kRequiredMessage;
    case Fault::NotAmount:
        return QStringLiteral("\"%1\" 不是有效的金额").arg(problem.text);
    case Fault::TooLong:
        return QStringLiteral("%1超过%2个字")
            .arg(problem.part == Part::Summary ? QStringLiteral("摘要") : QStringLiteral("单位名称"))
            .arg(kTextMax);
    }
    return {};
}

std::optional<QString> validate(const RecordDraft& draft)
{
    const Problem p = check(draft);
    if (!p)
        return std::nullopt;
    return message(p, draft.category);
}

} // namespace recordrules
