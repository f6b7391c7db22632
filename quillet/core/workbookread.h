#pragma once

#include "quillet/core/csvimport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The first worksheet of an Excel workbook as the lines of an import, the way the CSV parser
// gives them: numbers written as a person sees them, dates as yyyy-MM-dd, line numbers those of
// the sheet's rows.
namespace workbook {

// What the first bytes (and, for a zip, its entries) say the file is. Csv for anything else.
// name: the file's name, as a zip that is no workbook but named .xlsx is a broken workbook.
csvimport::Format recognise(const QByteArray& bytes, const QString& name);

// Both throw QuilletError naming the file (shown) when it is no valid workbook or too large;
// keepGoing is asked between rows, and nothing is returned when it says no. An .xlsx unpacks to at
// most unpackLimit bytes, all its parts together, whatever their sizes say.
using KeepGoing = std::function<bool()>;
std::optional<csvimport::File> readXlsx(const QByteArray& bytes, const QString& shown, const KeepGoing& keepGoing = {},
                                        qint64 unpackLimit = csvimport::kMaxFileBytes);
std::optional<csvimport::File> readXls(const QByteArray& bytes, const QString& shown, const KeepGoing& keepGoing = {});

// A number as a spreadsheet shows it in a General cell: 15 significant digits, no exponent, no
// trailing zeros (28.16, not 28.160000000000000142).
QString numberText(double value);
// A date serial (days since 1899-12-30, or 1904-01-01) as yyyy-MM-dd, with hh:mm:ss when time
// is set, or hh:mm:ss alone when date is not; empty when it is no date.
QString serialText(double serial, bool date1904, bool date, bool time);

} // namespace workbook
