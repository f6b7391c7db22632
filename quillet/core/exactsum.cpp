/*
 * Adds amount texts exactly inside SQLite as the aggregate decsum. step parses each non-blank
 * value into Money and adds it to a running sum kept in the engine's per-group memory, and final
 * turns that sum back into text. A text that is not a number, or a sum that overflows, fails the
 * whole statement with a message that names the record passed as the second argument.
 */
#include "quillet/core/exactsum.h"

#include "quillet/core/money.h"

#include <sqlite3.h>

#include <cstring>
#include <type_traits>

namespace {

// SQLite's aggregate memory is only 8-byte aligned, too little for a 128-bit integer,
// so the running sum is copied in and out.
struct SumState {
    // False in fresh aggregate memory, which SQLite zeroes; the first step sets it and stores a
    // zero sum.
    bool started;
    // Set only once an amount has been added, so a group of blank or NULL amounts gives NULL.
    bool any;
    unsigned char sum[sizeof(Money)];

    Money load() const
    {
        Money m;
        std::memcpy(static_cast<void*>(&m), sum, sizeof m);
        return m;
    }
    void store(const Money& m) { std::memcpy(sum, static_cast<const void*>(&m), sizeof m); }
};
static_assert(std::is_trivially_copyable_v<Money>);

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* raw = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!raw)
        return sqlite3_result_error_nomem(ctx);
    if (!raw->started) {
        raw->started = true;
        raw->store(Money());
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view view(text ? text : "", size_t(sqlite3_value_bytes(argv[0])));
    if (view.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return;
    const std::optional<Money> value = Money::parse(view);
    QString problem;
    if (!value) {
        problem = QStringLiteral("不是数字");
    } else {
        try {
            // Stored only after the addition succeeds, so an overflow leaves the previous sum in
            // place.
            raw->store(raw->load() + *value);
            raw->any = true;
            return;
        } catch (const Money::Overflow&) {
            problem = QStringLiteral("使合计超出范围");
        }
    }
    const QString record =
        argc > 1 ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1]))) : QString();
    const QString message = QStringLiteral("编号为 %1 的记录中的金额“%2”%3")
                                .arg(record, QString::fromUtf8(view.data(), qsizetype(view.size())), problem);
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

void final(sqlite3_context* ctx)
{
    auto* raw = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    // When step never ran, the call with size 0 gives no memory; that case, like a group with no
    // counted amount, gives NULL.
    if (!raw || !raw->started || !raw->any)
        return sqlite3_result_null(ctx);
    const QByteArray text = raw->load().toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because the QByteArray is destroyed when this
    // returns.
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerExactSum(sqlite3* db)
{
    for (int args : {1, 2})
        sqlite3_create_function_v2(db, "decsum", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step,
                                   final, nullptr);
}
