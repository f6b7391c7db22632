/*
 * Holds an amount as a 128-bit count of units and a decimal scale, so 12.50 is 1250 at scale 2,
 * and keeps it exact through parsing, arithmetic and display. Parsing reads UTF-16 or UTF-8
 * through one template and accepts a sign, digits with at most one point, and an optional
 * exponent. Addition, subtraction and comparison first raise both values to the larger scale, and
 * overflow throws Overflow. The three text forms are toString with its trailing zeros dropped,
 * toFixed with half-away-from-zero rounding, and shown with at least two decimals, optional
 * grouping and a ¥ sign.
 */
#include "quillet/core/money.h"

#include <algorithm>
#include <string>

namespace {

using i128 = MoneyUnits;
__extension__ using u128 = unsigned __int128;

// Returns true on overflow, and *out then holds the wrapped result.
bool mulOverflow(i128 a, i128 b, i128* out)
{
    return __builtin_mul_overflow(a, b, out);
}

// The range is kept symmetric: the lowest 128-bit value has no positive counterpart, so a sign
// change of it would overflow.
bool sumOverflow(i128 a, i128 b, bool subtract, i128* out)
{
    // kMax is 2^127 − 1.
    constexpr i128 kMax = i128(~u128(0) >> 1);
    const bool overflow = subtract ? __builtin_sub_overflow(a, b, out) : __builtin_add_overflow(a, b, out);
    return overflow || *out < -kMax;
}

// There is no overflow check, so n must stay small enough for 10^n to fit in 128 bits.
i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// For example, 1250 gives "1250". Digits are collected from the lowest up, then reversed.
std::string digitsOf(i128 v) // v >= 0
{
    if (v == 0)
        return "0";
    std::string s;
    while (v > 0) {
        s.push_back(char('0' + int(v % 10)));
        v /= 10;
    }
    std::reverse(s.begin(), s.end());
    return s;
}

} // namespace

namespace {
// Only the ASCII blanks count. The same test serves both char and char16_t text.
template <typename Ch> bool isBlank(Ch c)
{
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\n') || c == Ch('\r');
}
} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    return parseChars(text.utf16(), text.size());
}

std::optional<Money> Money::parse(std::string_view utf8)
{
    return parseChars(utf8.data(), qsizetype(utf8.size()));
}

// Examples: "12.50" gives 1250 at scale 2. "1.5e3" gives 15 at scale 1, whose exponent first
// cancels the scale and then multiplies once, giving 150 at scale 0. "2e-2" gives 2 at scale 2.
// ".5" and "5." are accepted. ".", "1.2.3" and "12abc" give nullopt.
template <typename Ch> std::optional<Money> Money::parseChars(const Ch* text, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (text[i] == Ch('-') || text[i] == Ch('+'))) {
        negative = text[i] == Ch('-');
        ++i;
    }
    i128 units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const Ch c = text[i];
        if (c == Ch('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        // The first character that is not a digit ends the number, and only an exponent may follow
        // it.
        if (c < Ch('0') || c > Ch('9'))
            break;
        ++digits;
        // Trailing zeros after the point add nothing but scale; skip growing past the limit.
        if (point && scale >= kMaxScale) {
            if (c != Ch('0'))
                return std::nullopt;
            continue;
        }
        if (mulOverflow(units, 10, &units) || __builtin_add_overflow(units, i128(c - Ch('0')), &units))
            return std::nullopt;
        if (point)
            ++scale;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n) {
        if (text[i] != Ch('e') && text[i] != Ch('E'))
            return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == Ch('-') || text[i] == Ch('+'))) {
            expNegative = text[i] == Ch('-');
            ++i;
        }
        int exponent = 0;
        int expDigits = 0;
        for (; i < n && text[i] >= Ch('0') && text[i] <= Ch('9'); ++i) {
            exponent = exponent * 10 + int(text[i] - Ch('0'));
            // Stops at an exponent above 100 before the int can grow.
            if (exponent > 100)
                return std::nullopt;
            ++expDigits;
        }
        if (expDigits == 0 || i < n)
            return std::nullopt;
        if (expNegative) {
            scale += exponent;
            if (scale > kMaxScale)
                return std::nullopt;
        } else {
            // A positive exponent first consumes decimals and only then multiplies. For example,
            // 12.34e3 at scale 2 drops to scale 0 with one factor of ten left, giving 12340.
            while (exponent > 0 && scale > 0) {
                --scale;
                --exponent;
            }
            for (; exponent > 0; --exponent) {
                if (mulOverflow(units, 10, &units))
                    return std::nullopt;
            }
        }
    }
    // The units are non-negative and at most 2^127 − 1 here, so negating them cannot overflow.
    // "-0" gives zero.
    return Money(negative ? -units : units, scale);
}

// This never lowers the scale or rounds. A smaller scale returns the value unchanged, and 1.5 at
// scale 1 rescaled to 3 gives 1500.
Money Money::rescaled(int scale) const
{
    if (scale <= scale_)
        return *this;
    i128 out;
    if (mulOverflow(units_, pow10(scale - scale_), &out))
        throw Overflow();
    return Money(out, scale);
}

// Gives nullopt when the value would lose digits or overflow. For example, 1.5 at scale 2 gives
// 150.
std::optional<MoneyUnits> Money::unitsAt(int scale) const
{
    if (scale < scale_)
        return std::nullopt;
    i128 out;
    if (mulOverflow(units_, pow10(scale - scale_), &out))
        return std::nullopt;
    return out;
}

// For example, 1.5 + 0.25 is computed as 150 + 25 at scale 2, giving 1.75.
Money Money::operator+(const Money& other) const
{
    const int scale = std::max(scale_, other.scale_);
    const Money a = rescaled(scale);
    const Money b = other.rescaled(scale);
    i128 out;
    if (sumOverflow(a.units_, b.units_, false, &out))
        throw Overflow();
    return Money(out, scale);
}

Money Money::operator-(const Money& other) const
{
    const int scale = std::max(scale_, other.scale_);
    const Money a = rescaled(scale);
    const Money b = other.rescaled(scale);
    i128 out;
    if (sumOverflow(a.units_, b.units_, true, &out))
        throw Overflow();
    return Money(out, scale);
}

int Money::compare(const Money& other) const
{
    // Only the value with the smaller scale is multiplied, so only that one can throw.
    const int scale = std::max(scale_, other.scale_);
    try {
        const Money a = rescaled(scale);
        const Money b = other.rescaled(scale);
        return a.units_ < b.units_ ? -1 : (a.units_ > b.units_ ? 1 : 0);
    } catch (const Overflow&) {
        // Only a value with a huge integer part overflows when rescaled; its sign decides.
        const Money& big = (scale_ < scale) ? *this : other;
        const int sign = big.units_ < 0 ? -1 : 1;
        return (&big == this) ? sign : -sign;
    }
}

// For example, −5 at scale 2 is padded to "005" and becomes "-0.05", while 1500 at scale 3 becomes
// "1.5" and 100 at scale 2 becomes "1".
QString Money::toString() const
{
    const bool negative = units_ < 0;
    std::string s = digitsOf(negative ? -units_ : units_);
    if (scale_ > 0) {
        if (int(s.size()) <= scale_)
            s.insert(0, std::string(scale_ - s.size() + 1, '0'));
        s.insert(s.size() - scale_, ".");
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (negative && s != "0")
        s.insert(0, "-");
    return QString::fromStdString(s);
}

// Rounds half away from zero. For example, 1.25 to one decimal gives q = 12 and r = 5, and since
// 10 ≥ 10 the result is "1.3". Likewise −1.25 gives "-1.3". A negative value that rounds to 0
// prints without a sign.
QString Money::toFixed(int decimals) const
{
    Money m = *this;
    if (m.scale_ < decimals) {
        m = m.rescaled(decimals);
    } else if (m.scale_ > decimals) {
        const i128 div = pow10(m.scale_ - decimals);
        i128 q = m.units_ / div;
        const i128 r = m.units_ % div;
        if (r * 2 >= div)
            ++q;
        else if (r * 2 <= -div)
            --q;
        m = Money(q, decimals);
    }
    const bool negative = m.units_ < 0;
    std::string s = digitsOf(negative ? -m.units_ : m.units_);
    if (decimals > 0) {
        if (int(s.size()) <= decimals)
            s.insert(0, std::string(decimals - s.size() + 1, '0'));
        s.insert(s.size() - decimals, ".");
    }
    if (negative)
        s.insert(0, "-");
    return QString::fromStdString(s);
}

// For example, 1234567.5 becomes "1234567.50". Commas then go in every three digits left of the
// point, giving "1,234,567.50", and the Currency style adds "¥". A minus sign comes before the ¥.
QString Money::shown(Shown style) const
{
    QString text = toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) {
        point = text.size();
        text += QLatin1Char('.');
    }
    const qsizetype decimals = text.size() - point - 1;
    if (decimals < 2)
        text += QString(2 - decimals, QLatin1Char('0'));
    if (style != Shown::Plain) {
        for (qsizetype at = point - 3; at > 0; at -= 3)
            text.insert(at, QLatin1Char(','));
    }
    if (style == Shown::Currency)
        text.prepend(QChar(0x00A5));
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Empty text stays empty, and text that does not parse is shown exactly as stored.
QString shownAmount(const QString& stored, Money::Shown style)
{
    if (stored.isEmpty())
        return stored;
    const std::optional<Money> m = Money::parse(stored);
    return m ? m->shown(style) : stored;
}
