#pragma once

#include "quillet/core/exporttable.h"

#include <QString>

#include <string_view>

namespace csv {

// Writes the table as CSV (RFC 4180, CRLF line ends) in UTF-8 with a byte-order mark, so Excel
// and WPS read the Chinese text: the titles, the rows, an empty line and the total lines.
// Amounts and dates are the stored texts. Texts a spreadsheet would run as a formula are guarded
// (guardText). The file appears only when complete: false when cancelled, QuilletError naming
// the file when it cannot be written; either way nothing partial is left and an existing file
// keeps its content.
bool writeTable(const ExportTable& table, const QString& file, const ExportProgress& progress = {});

// A text starting with = + - @, a tab or a carriage return is what Excel and WPS evaluate as a
// formula (=cmd|' /C calc'!A0); it gets a leading apostrophe, as a spreadsheet itself marks
// a text. A text that already looks guarded gets one more, so unguardText restores any text.
QString guardText(const QString& text);
QString unguardText(const QString& text);

// One field as it stands in a line: quoted when it holds a comma, a quote or a line break.
void appendField(QByteArray& line, std::string_view utf8);
void appendField(QByteArray& line, const QByteArray& utf8);

} // namespace csv
