/*
 * Finds the title row of a bank or payment statement in a parsed CSV file, then checks each line
 * after it for import. recogniseStatement scans the leading lines for a row that has a date column
 * and a way to tell income from expense. It maps known column titles to positions and picks the
 * statement's kind from those titles or from the preamble text above them. checkStatement walks
 * the lines after that row and skips those that are not trades, are in another currency, are
 * unfinished or move no money. It turns amounts into exact Money, fills each checked line's texts
 * through spans, and builds a per-file counted trade key so that keys already in trades are marked
 * as duplicates.
 */
#include "quillet/core/statement.h"

#include "quillet/core/importtext.h"
#include "quillet/core/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace csvimport {

namespace {

// Names are tried in the order given, so an earlier name wins even if its column stands further
// right; -1 when none of them is a title.
int columnOf(const QStringList& titles, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        const qsizetype at = titles.indexOf(QString::fromUtf16(name));
        if (at >= 0)
            return int(at);
    }
    return -1;
}

// Only this many leading lines are searched for the title row.
constexpr int kTitleSearchLines = 200;

} // namespace

// Display name of each kind; None gives an empty string.
QString statementName(StatementKind kind)
{
    switch (kind) {
    case StatementKind::None:
        break;
    case StatementKind::Alipay:
        return QStringLiteral("支付宝账单");
    case StatementKind::WeChatPay:
        return QStringLiteral("微信支付账单");
    case StatementKind::Meituan:
        return QStringLiteral("美团账单");
    case StatementKind::JD:
        return QStringLiteral("京东账单");
    case StatementKind::ChinaMerchantsBank:
        return QStringLiteral("招商银行流水");
    case StatementKind::Bank:
        return QStringLiteral("银行流水");
    case StatementKind::Payments:
        return QStringLiteral("收支账单");
    }
    return {};
}

// None and Payments break out of the switch and get the generic label returned at the end.
QString statementSource(StatementKind kind)
{
    switch (kind) {
    case StatementKind::None:
    case StatementKind::Payments:
        break;
    case StatementKind::Alipay:
        return QStringLiteral("支付宝");
    case StatementKind::WeChatPay:
        return QStringLiteral("微信支付");
    case StatementKind::Meituan:
        return QStringLiteral("美团");
    case StatementKind::JD:
        return QStringLiteral("京东");
    case StatementKind::ChinaMerchantsBank:
        return QStringLiteral("招商银行");
    case StatementKind::Bank:
        return QStringLiteral("银行");
    }
    return QStringLiteral("账单");
}

// Each line before the title row, whether it lacks a date or fails the income/expense test, is
// joined into preamble, which the kind detection below searches for a provider's name. A default
// Statement is returned when no title row is found.
Statement recogniseStatement(const File& file)
{
    QString preamble;
    const int lines = std::min(int(file.lines.size()), kTitleSearchLines);
    for (int li = 0; li < lines; ++li) {
        const QStringList fields = file.fields(li);
        QStringList titles;
        for (const QString& f : fields)
            titles << text::plainTitle(f);
        Statement s;
        // A bank that has both 交易日期 and 交易时间 keeps only the time in the second.
        const int succeeded = columnOf(titles, {u"交易成功时间"});
        const int day = columnOf(titles, {u"记账日期", u"交易日期", u"入账日期"});
        const int when = columnOf(titles, {u"交易时间", u"交易创建时间", u"日期"});
        // The success time goes first in dates, so checkStatement uses it when filled and falls
        // back to the day or time column otherwise.
        if (succeeded >= 0)
            s.dates << succeeded;
        // A day column is preferred over a time column, so a file with both uses only the day as
        // its date.
        if (day >= 0 || when >= 0)
            s.dates << (day >= 0 ? day : when);
        if (s.dates.isEmpty()) {
            preamble += fields.join(QLatin1Char(' '));
            continue;
        }
        s.amount = columnOf(titles, {u"实付金额", u"金额(元)", u"金额", u"交易金额", u"订单金额", u"发生额"});
        s.incomeAmount = columnOf(titles, {u"记账金额(收入)", u"收入金额", u"贷方金额", u"存入金额", u"收入"});
        s.expenseAmount = columnOf(titles, {u"记账金额(支出)", u"支出金额", u"借方金额", u"支取金额", u"支出"});
        // Separate income and expense columns count only as a pair; one without the other is
        // dropped.
        if (s.incomeAmount < 0 || s.expenseAmount < 0)
            s.incomeAmount = s.expenseAmount = -1;
        s.direction = columnOf(titles, {u"收/支", u"收支"});
        s.debitCredit = columnOf(titles, {u"借贷", u"借贷标志", u"借贷方向"});
        s.balance = columnOf(titles, {u"余额", u"联机余额", u"账户余额"});
        // A single amount column beside a balance column is taken as signed, with the sign giving
        // the direction.
        const bool signedAmounts = s.amount >= 0 && s.balance >= 0;
        // Without a way to tell income from expense it is a table of some other kind.
        if (!(s.amount >= 0 && (s.direction >= 0 || s.debitCredit >= 0)) && s.incomeAmount < 0 && !signedAmounts) {
            preamble += fields.join(QLatin1Char(' '));
            continue;
        }
        s.titleLine = li;
        s.time = columnOf(titles, {u"记账时间", u"交易时间"});
        // A time column already used as the date is not kept again as the time, so the trade key
        // does not repeat it.
        if (s.dates.contains(s.time))
            s.time = -1;
        s.counterparty = columnOf(
            titles, {u"交易对方", u"商户名称", u"对方户名", u"对手信息", u"对方账户名", u"对方名称", u"对方户名称"});
        s.summary = columnOf(titles, {u"商品说明", u"商品", u"订单标题", u"交易说明", u"摘要", u"交易摘要", u"交易名称",
                                      u"用途", u"附言"});
        s.tradeType = columnOf(titles, {u"交易类型", u"交易分类"});
        s.status = columnOf(titles, {u"交易状态", u"当前状态"});
        s.tradeNumber = columnOf(titles, {u"交易单号", u"交易订单号", u"交易号", u"流水号", u"交易流水号"});
        s.currency = columnOf(titles, {u"货币", u"币别", u"币种", u"记账币种", u"交易币种"});

        auto has = [&titles](const char16_t* t) { return titles.contains(QString::fromUtf16(t)); };
        auto says = [&preamble](const char16_t* t) { return preamble.contains(QString::fromUtf16(t)); };
        // Providers are tested in this order and the first match wins; a file with a direction
        // column but no sign of a provider is a generic payments list, and anything else is a
        // bank.
        if (says(u"支付宝") || (has(u"交易分类") && has(u"商品说明")))
            s.kind = StatementKind::Alipay;
        else if (says(u"微信支付") || (has(u"商品") && has(u"交易类型")))
            s.kind = StatementKind::WeChatPay;
        else if (says(u"美团") || has(u"订单标题"))
            s.kind = StatementKind::Meituan;
        else if (says(u"京东") || (has(u"商户名称") && has(u"交易说明")))
            s.kind = StatementKind::JD;
        else if (says(u"招商银行") || has(u"联机余额") || has(u"对手信息"))
            s.kind = StatementKind::ChinaMerchantsBank;
        else if (s.direction >= 0)
            s.kind = StatementKind::Payments;
        else
            s.kind = StatementKind::Bank;
        return s;
    }
    return {};
}

namespace {

// Longest description or summary kept, applied through utf16Prefix.
constexpr qsizetype kMaxText = 160;

// The words of a trade that did not happen. UTF-8 finds a word inside a text byte for byte.
bool notCompleted(std::string_view status)
{
    // Matching is by substring, so any status that contains one of these words counts as not
    // completed.
    static constexpr std::string_view words[] = {"关闭", "失败", "撤销", "已取消", "未支付", "待支付", "等待付款"};
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view w) { return status.find(w) != std::string_view::npos; });
}

bool isDigits(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A plain positive amount with two decimals is stored as the statement wrote it.
bool isPlainCents(std::string_view t)
{
    // For example "28.16" passes: at least four bytes, '.' third from the end, digits on both
    // sides. "¥28.16", "-1.00" and "28.1" fail, so their stored text is rebuilt from the parsed
    // value.
    return t.size() >= 4 && t.size() <= 20 && t[t.size() - 3] == '.' && isDigits(t.substr(0, t.size() - 3)) &&
           isDigits(t.substr(t.size() - 2));
}

bool isYuan(const QString& currency)
{
    // An empty currency cell counts as yuan, as do the listed names and codes, compared without
    // regard to case.
    static const char16_t* const words[] = {u"", u"人民币", u"人民币元", u"CNY", u"RMB", u"156", u"元"};
    return std::any_of(std::begin(words), std::end(words), [&](const char16_t* w) {
        return currency.compare(QString::fromUtf16(w), Qt::CaseInsensitive) == 0;
    });
}

// A statement's way of leaving a cell empty.
bool isPlaceholder(std::string_view t)
{
    // Such cells are treated as absent: a missing counterparty, summary or trade number, or an
    // unfilled income or expense cell.
    return t.empty() || t == "/" || t == "-" || t == "--" || t == "—";
}

// An amount as a statement writes it (¥28.16, "-1,000.00", 131.77(已退款89.84)): what was really
// paid, as a signed exact amount; *refunded when a refund in brackets was taken off.
std::optional<Money> statementAmount(std::string_view raw, bool* refunded)
{
    *refunded = false;
    std::string plain;
    std::string_view t = raw;
    std::optional<Money> refund;
    // Only a bracketed refund note, with ASCII or full-width brackets, is accepted; any other
    // bracketed text fails the match and the whole amount is rejected.
    if (t.find('(') != std::string_view::npos || t.find("（") != std::string_view::npos) {
        static const QRegularExpression re(
            QStringLiteral("^(.*?)[(（]\\s*已?(?:部分)?退款\\s*[¥￥]?\\s*([-\\d.,]+)\\s*元?[)）]$"));
        const auto m = re.match(QString::fromUtf8(t.data(), qsizetype(t.size())));
        if (!m.hasMatch())
            return std::nullopt;
        const QByteArray amount = m.captured(1).toUtf8();
        const QByteArray back = m.captured(2).toUtf8();
        std::string backPlain;
        // An empty normal form means the text needed no rewriting, so the captured text is parsed
        // as it stands.
        if (!text::normalAmount(std::string_view(back.constData(), size_t(back.size())), &backPlain))
            return std::nullopt;
        refund = Money::parse(backPlain.empty() ? std::string_view(back.constData(), size_t(back.size()))
                                                : std::string_view(backPlain));
        std::string amountPlain;
        const std::string_view a = text::trimmed(std::string_view(amount.constData(), size_t(amount.size())));
        if (!text::normalAmount(a, &amountPlain))
            return std::nullopt;
        plain = amountPlain.empty() ? std::string(a) : amountPlain;
    } else {
        if (!text::normalAmount(t, &plain))
            return std::nullopt;
        // Without a refund, the text is parsed directly when normalAmount left it unchanged.
        if (plain.empty())
            return Money::parse(t);
    }
    std::optional<Money> value = Money::parse(std::string_view(plain));
    // The refund moves the amount toward zero. For example "131.77(已退款89.84)" gives 41.93, and a
    // negative -131.77 with the same note gives -41.93. An overflow rejects the amount.
    if (value && refund) {
        *refunded = true;
        try {
            value = value->isNegative() ? *value + *refund : *value - *refund;
        } catch (const Money::Overflow&) {
            return std::nullopt;
        }
    }
    return value;
}

// Prefix of every trade key, so that equal trade numbers from different providers do not collide;
// None and Payments share one prefix.
std::string_view kindKey(StatementKind kind)
{
    switch (kind) {
    case StatementKind::Alipay:
        return "alipay";
    case StatementKind::WeChatPay:
        return "wechat";
    case StatementKind::Meituan:
        return "meituan";
    case StatementKind::JD:
        return "jd";
    case StatementKind::ChinaMerchantsBank:
        return "cmb";
    case StatementKind::Bank:
        return "bank";
    case StatementKind::None:
    case StatementKind::Payments:
        break;
    }
    return "statement";
}

// How often each trade key was met in a file, by the key's hash: two keys of one hash would only
// number the second, still apart. Open addressing in one block: a node per line would cost more
// than the rest of the check.
class KeyCounts {
public:
    // Size is the smallest power of two from 16 up that is at least twice the key count, e.g. 1000
    // keys give 2048 slots. The table stays at most half full, so probing always reaches a free
    // slot.
    explicit KeyCounts(qsizetype keys)
    {
        size_t size = 16;
        while (size < size_t(keys) * 2)
            size *= 2;
        hashes_.assign(size, 0);
        // Because size is a power of two, masking with size - 1 wraps an index like a modulo.
        mask_ = size - 1;
    }
    // How often the hash has been met, this time included.
    int add(size_t hash)
    {
        // Remapping 0 to 1 keeps a real hash from looking like a free slot; hashes 0 and 1 are
        // then counted together.
        hash = hash ? hash : 1; // 0 marks a free slot
        size_t at = hash & mask_;
        // Linear probing: step to the next slot, wrapping, until the hash itself or a free slot is
        // found.
        while (hashes_[at] != 0 && hashes_[at] != hash)
            at = (at + 1) & mask_;
        if (hashes_[at] == 0) {
            hashes_[at] = hash;
            return 1;
        }
        // A hash met a third time has again_ at 2 and returns 3.
        return ++again_[hash] + 1; // a key met twice is rare: counted apart
    }

private:
    std::vector<size_t> hashes_;
    size_t mask_ = 0;
    std::unordered_map<size_t, int> again_; // how often past the first
};

} // namespace

// Every line after the title row gets exactly one CheckedLine, whether it is an error, a skip, a
// duplicate or importable. Totals are counted in out.errors, out.skipped, out.duplicates and
// out.importable. mapping.statement must come from recogniseStatement with its titleLine set.
Checked checkStatement(const File& file, const Mapping& mapping, const RecordKeys& trades)
{
    const Statement& s = mapping.statement;
    Checked out;
    out.statement = s.kind;
    text::Spans spans(file, out);
    using text::kExpense;
    using text::kIncome;
    // A text as it will be stored: no longer than a record holds (a long description of the
    // goods is cut, not refused).
    auto storedText = [&](std::string_view v) {
        v = v.substr(0, text::utf16Prefix(v, kMaxText));
        return spans.inFile(v);
    };
    const QByteArray sourceName = statementSource(s.kind).toUtf8();
    const Span source = spans.own(std::string_view(sourceName.constData(), size_t(sourceName.size())));
    const Span noneOutstanding = spans.own("0.00"); // a statement's trades are settled
    // The rules' words and summaries, longest words first so that the most particular rule wins.
    struct Rule {
        QString words;
        Span summary;
    };
    QVector<Rule> rules;
    for (const SummaryRule& r : mapping.summaryRules) {
        if (r.words.trimmed().isEmpty() || r.summary.trimmed().isEmpty())
            continue;
        const QByteArray summary = r.summary.trimmed().toUtf8();
        const std::string_view v(summary.constData(), size_t(summary.size()));
        rules.append({r.words.trimmed(), spans.own(v.substr(0, text::utf16Prefix(v, kMaxText)))});
    }
    // A stable sort keeps the given order among rules whose words are of equal length.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const Rule& a, const Rule& b) { return a.words.size() > b.words.size(); });
    // How often each trade key was met in this file: the second of two equal bank lines (same
    // day, amount and balance) is a trade of its own.
    KeyCounts seen(file.lines.size());
    std::string changed;
    std::string key;

    out.lines.reserve(file.lines.size());
    for (int li = s.titleLine + 1; li < file.lines.size(); ++li) {
        const Line& line = file.lines[li];
        CheckedLine& c = out.lines.emplace_back();
        c.line = line.number;
        // A column of -1 reads as an empty view, so a column the statement lacks behaves like a
        // placeholder.
        auto at = [&](int column) { return column < 0 ? std::string_view() : text::trimmed(file.view(line, column)); };
        auto qat = [&](int column) {
            const std::string_view v = at(column);
            return QString::fromUtf8(v.data(), qsizetype(v.size()));
        };
        auto skip = [&](Skip why) {
            c.skip = why;
            ++out.skipped;
        };
        Span* const t = c.texts;
        // The day: the first date column that is filled. A line without one is no trade (a total,
        // a ruler, the notes at the end).
        std::string_view dateText;
        for (int col : s.dates) {
            dateText = at(col);
            if (!dateText.empty())
                break;
        }
        changed.clear();
        // A line with a reading problem is reported as an error, and nothing else about it is
        // judged.
        if (line.problem != LineProblem::None) {
            c.errors << text::lineProblemText(line.problem, file.encoding);
            ++out.errors;
            continue;
        }
        // changed is cleared for each line, filled by normalDate, and handed to spans.day together
        // with the normalised day.
        if (const std::optional<std::string_view> day =
                dateText.empty() ? std::nullopt : text::normalDate(dateText, &changed)) {
            t[1] = spans.day(*day, changed);
        } else {
            skip(Skip::NotATrade);
            continue;
        }
        // A currency cell is only checked when the statement has a currency column; otherwise
        // every line is taken as yuan.
        if (s.currency >= 0 && !isYuan(qat(s.currency))) {
            skip(Skip::OtherCurrency);
            continue;
        }
        if (s.status >= 0 && notCompleted(at(s.status))) {
            skip(Skip::NotCompleted);
            continue;
        }
        // Which way the money went, and how much.
        std::optional<bool> isIncome;
        std::string_view amountText;
        // The direction comes from a direction column, a debit/credit column or the paired
        // income/expense columns; with none of these, the amount's sign decides it further down.
        if (s.direction >= 0) {
            const std::string_view d = at(s.direction);
            if (d == kIncome)
                isIncome = true;
            else if (d == kExpense)
                isIncome = false;
            else {
                skip(Skip::Neutral);
                continue;
            }
            amountText = at(s.amount);
        } else if (s.debitCredit >= 0) {
            const QString d = qat(s.debitCredit);
            // Credit markers mean income and debit markers mean expense; a single letter must
            // match exactly, so other words starting with C or D are not taken.
            if (d.contains(u'贷') || d.startsWith(QLatin1String("Cr"), Qt::CaseInsensitive) || d == QLatin1String("C"))
                isIncome = true;
            else if (d.contains(u'借') || d.startsWith(QLatin1String("Dr"), Qt::CaseInsensitive) ||
                     d == QLatin1String("D"))
                isIncome = false;
            else {
                c.errors << QStringLiteral("借贷“%1”不是借或贷").arg(d);
                ++out.errors;
                continue;
            }
            amountText = at(s.amount);
        } else if (s.incomeAmount >= 0) {
            const std::string_view in = at(s.incomeAmount), ex = at(s.expenseAmount);
            bool refunded = false;
            // Both cells write the same refunded flag, but it is not read afterwards; the chosen
            // text is parsed again below.
            const std::optional<Money> inValue = isPlaceholder(in) ? std::nullopt : statementAmount(in, &refunded);
            const std::optional<Money> exValue = isPlaceholder(ex) ? std::nullopt : statementAmount(ex, &refunded);
            const bool inFilled = inValue && !inValue->isZero(), exFilled = exValue && !exValue->isZero();
            // A cell that is neither a placeholder nor a valid amount is an error, and the income
            // cell is reported first.
            if ((!isPlaceholder(in) && !inValue) || (!isPlaceholder(ex) && !exValue)) {
                const std::string_view bad = !isPlaceholder(in) && !inValue ? in : ex;
                c.errors
                    << QStringLiteral("金额“%1”不是金额").arg(QString::fromUtf8(bad.data(), qsizetype(bad.size())));
                ++out.errors;
                continue;
            }
            // A zero in one column does not count as filled: income "100.00" with expense "0.00"
            // is income of 100.00.
            if (inFilled && exFilled) {
                c.errors << QStringLiteral("收入和支出两列都有金额");
                ++out.errors;
                continue;
            }
            if (!inFilled && !exFilled) {
                skip(Skip::Neutral);
                continue;
            }
            isIncome = inFilled;
            amountText = inFilled ? in : ex;
        } else {
            amountText = at(s.amount);
        }
        bool refunded = false;
        const std::optional<Money> value = statementAmount(amountText, &refunded);
        if (!value) {
            c.errors << (amountText.empty()
                             ? QStringLiteral("缺少金额")
                             : QStringLiteral("金额“%1”不是金额")
                                   .arg(QString::fromUtf8(amountText.data(), qsizetype(amountText.size()))));
            ++out.errors;
            continue;
        }
        // Only a signed-amount statement reaches this point without a direction: zero moves
        // nothing, negative is expense and positive is income.
        if (!isIncome) {
            if (value->isZero()) {
                skip(Skip::Neutral);
                continue;
            }
            isIncome = !value->isNegative();
        }
        // A refund that covers the whole payment, e.g. "50.00(已退款50.00)", leaves zero or less and
        // is skipped as refunded.
        if (refunded && (value->isZero() || value->isNegative())) {
            skip(Skip::Refunded);
            continue;
        }
        if (value->isZero()) {
            skip(Skip::Neutral);
            continue;
        }
        t[0] = *isIncome ? spans.income : spans.expense;
        // Both amount texts hold the unsigned sum paid, and t[0] already carries the direction.
        const Money paid = value->isNegative() ? Money() - *value : *value;
        // A plain cents text is stored as the file wrote it; otherwise text is built from the
        // value, using two decimals when its scale allows, or full precision.
        if (!refunded && isPlainCents(amountText)) {
            t[4] = t[5] = spans.inFile(amountText);
        } else {
            const QByteArray shown = (paid.scale() <= 2 ? paid.toFixed(2) : paid.toString()).toUtf8();
            t[4] = t[5] = spans.own(std::string_view(shown.constData(), size_t(shown.size())));
        }
        t[6] = noneOutstanding;
        // Who and what.
        const std::string_view who = at(s.counterparty);
        // An empty counterparty falls back to the source name; an empty summary falls back to the
        // trade type, then to the counterparty text.
        t[3] = isPlaceholder(who) ? source : storedText(who);
        std::string_view what = at(s.summary);
        if (isPlaceholder(what))
            what = at(s.tradeType);
        t[2] = isPlaceholder(what) ? t[3] : storedText(what);
        // The first rule whose words occur in the counterparty replaces the summary; with longest
        // words first, the most particular rule wins.
        if (!rules.isEmpty() && !isPlaceholder(who)) {
            const QString counterparty = QString::fromUtf8(who.data(), qsizetype(who.size()));
            for (const Rule& r : rules) {
                if (counterparty.contains(r.words)) {
                    t[2] = r.summary;
                    break;
                }
            }
        }
        // The trade: its number, or for a bank without one the day, time, amount and balance.
        key.assign(kindKey(s.kind)).append(1, '|');
        const std::string_view number = at(s.tradeNumber);
        if (!isPlaceholder(number)) {
            key.append(number);
        } else {
            key.append(dateText).append(1, '|').append(at(s.time)).append(1, '|').append(amountText);
            key.append(1, '|').append(at(s.balance));
            if (s.balance < 0)
                key.append(1, '|').append(who);
        }
        // Stored in at most 200 characters, the count included.
        key.resize(text::utf16Prefix(key, 188));
        // The second and later lines with the same key hash get "#n" appended, so equal bank lines
        // stay separate trades; the 188 cut leaves room for this.
        if (const int n = seen.add(std::hash<std::string>()(key)); n > 1)
            key.append(1, '#').append(std::to_string(n));
        // A key already recorded as imported marks the line as a duplicate, which is also counted
        // as skipped.
        if (!trades.empty() && trades.contains(key)) {
            c.duplicate = true;
            ++out.duplicates;
            skip(Skip::AlreadyImported);
            continue;
        }
        // Only importable lines receive a trade key text.
        t[kTradeKeyText] = spans.own(key);
        ++out.importable;
    }
    return out;
}

} // namespace csvimport
