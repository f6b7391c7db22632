/*
 * Turns a typed date into a QDate. The text is folded to compatibility form and trimmed, 年, 月, /
 * and . become dashes, and 日 and 号 are dropped. The result must then match one of three digit
 * patterns before QDate judges the day. message words the refusal for each problem.
 */
#include "quillet/core/typeddate.h"

#include <QRegularExpression>

namespace typeddate {

Result parse(const QString& typed, const QDate& today)
{
    // NFKC folds full-width digits and slashes from an input method, such as ２０２６／１２／１２, into
    // ASCII before the patterns see them.
    QString s = typed.normalized(QString::NormalizationForm_KC).trimmed();
    s.replace(QStringLiteral("年"), QStringLiteral("-"))
        .replace(QStringLiteral("月"), QStringLiteral("-"))
        .remove(QStringLiteral("日"))
        .remove(QStringLiteral("号"));
    s.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression thisYear(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
    int y = 0;
    int m = 0;
    int d = 0;
    if (auto f = full.match(s); f.hasMatch()) {
        y = f.captured(1).toInt();
        m = f.captured(2).toInt();
        d = f.captured(3).toInt();
    } else if (auto c = compact.match(s); c.hasMatch()) {
        y = c.captured(1).toInt();
        m = c.captured(2).toInt();
        d = c.captured(3).toInt();
    } else if (auto t = thisYear.match(s); t.hasMatch()) {
        y = today.year();
        m = t.captured(1).toInt();
        d = t.captured(2).toInt();
    } else {
        return {{}, Problem::Unreadable};
    }
    // The patterns only count digits, so QDate judges the day: 2026-02-30 or 13-01 matches a
    // pattern but gives NoSuchDay. A year such as 0999 also gives NoSuchDay through y < 1000.
    const QDate date(y, m, d);
    if (y < 1000 || !date.isValid())
        return {{}, Problem::NoSuchDay};
    return {date, Problem::None};
}

QString message(const QString& typed, Problem problem)
{
    if (problem == Problem::NoSuchDay)
        return QStringLiteral("没有“%1”这一天，请重新输入日期。").arg(typed.trimmed());
    // Every problem other than NoSuchDay, Unreadable included, gets this text with the accepted
    // formats.
    return QStringLiteral("无法识别日期“%1”，请按 2026-12-12、20261212 或 12-12（今年）的格式输入。")
        .arg(typed.trimmed());
}

} // namespace typeddate
