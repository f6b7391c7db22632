// Amount texts as the database or a user hands them over: each is a number or refused, never a
// crash, and what is accepted reads back as the same value however it is written out.
#include "quillet/core/money.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void exercise(const Money& a)
{
    const auto again = Money::parse(QStringView(a.toString()));
    check(again && *again == a);
    try {
        const auto fixed = Money::parse(QStringView(a.toFixed(2)));
        check(fixed.has_value());
    } catch (const Money::Overflow&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Two amounts, split at the first '|', for the arithmetic.
    const size_t bar = input.find('|');
    const std::string_view first = input.substr(0, bar);
    const auto a = Money::parse(first);
    const auto wide = Money::parse(QStringView(QString::fromUtf8(first.data(), qsizetype(first.size()))));
    check(a.has_value() == wide.has_value() && (!a || *a == *wide));
    if (!a)
        return 0;
    exercise(*a);
    if (bar == std::string_view::npos)
        return 0;
    const auto b = Money::parse(input.substr(bar + 1));
    if (!b)
        return 0;
    for (const bool add : {true, false}) {
        try {
            const Money r = add ? *a + *b : *a - *b;
            exercise(r);
            check(add ? (r - *b) == *a : (r + *b) == *a);
        } catch (const Money::Overflow&) {
        }
    }
    check((*a < *b) + (*b < *a) + (*a == *b) == 1);
    return 0;
}
