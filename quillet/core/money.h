#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <string_view>

// An exact decimal amount: a 128-bit integer count of 10^-scale units. Amounts are stored as
// text; every total and every derived amount is computed with this type, never with binary
// floating point.
// GCC's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ using MoneyUnits = __int128;

class Money {
public:
    static constexpr int kMaxScale = 30;

    class Overflow : public std::overflow_error {
    public:
        Overflow() : std::overflow_error("amount out of range") {}
    };

    Money() = default;
    static Money fromUnits(MoneyUnits units, int scale) { return Money(units, scale); }

    // Parses an amount text: optional sign, digits with at most one decimal point, an optional
    // exponent; blanks around it are ignored. Anything else, or a value beyond the range, is
    // not a number and gives nullopt.
    static std::optional<Money> parse(QStringView text);
    // The same for UTF-8 text, as the database hands it out.
    static std::optional<Money> parse(std::string_view utf8);

    Money operator+(const Money& other) const;
    Money operator-(const Money& other) const;
    Money& operator+=(const Money& other) { return *this = *this + other; }
    bool operator==(const Money& other) const { return compare(other) == 0; }
    bool operator<(const Money& other) const { return compare(other) < 0; }
    int compare(const Money& other) const;

    int scale() const { return scale_; }
    // The value in units of 10^-scale, for a scale not below this one's; nothing on overflow.
    std::optional<MoneyUnits> unitsAt(int scale) const;

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // As a database shows a number: no trailing zeros, no trailing point (200, 0.3, -20, 1250.5).
    QString toString() const;
    // Fixed notation with this many decimals, rounded half away from zero (100.00, -20.00).
    QString toFixed(int decimals) const;

    // How a person reads an amount: two decimals, or all of them when the value has more (a
    // shown figure is never rounded); Grouped adds thousands separators, Currency also the
    // yuan sign (-¥1,234.50).
    enum class Shown { Plain, Grouped, Currency };
    QString shown(Shown style = Shown::Plain) const;

private:
    template <typename Ch> static std::optional<Money> parseChars(const Ch* text, qsizetype n);
    Money(MoneyUnits units, int scale) : units_(units), scale_(scale) {}
    Money rescaled(int scale) const; // only to a larger scale; throws Overflow

    MoneyUnits units_ = 0;
    int scale_ = 0;
};

// A stored amount text as a person reads it (see Money::shown). Empty stays empty; a text that
// is no number is shown as it is, so nothing stored is hidden.
QString shownAmount(const QString& stored, Money::Shown style = Money::Shown::Plain);
