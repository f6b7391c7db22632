#pragma once

#include <QDate>
#include <QString>

// A date as people type it: 2026-12-12 (also with / . or 年月日), 20261212, or 12-12 for this
// year; full-width digits from an input method too.
namespace typeddate {

enum class Problem { None, Unreadable, NoSuchDay };

struct Result {
    QDate date;
    Problem problem = Problem::None;
};

Result parse(const QString& typed, const QDate& today);

// Why a typed date is refused, in Chinese, naming what was typed.
QString message(const QString& typed, Problem problem);

} // namespace typeddate
