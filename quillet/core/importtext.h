#pragma once

#include "quillet/core/csvimport.h"

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>

// The text rules of the import that the reading of statements shares with the reading of any
// other table; defined in csvimport.cpp.
namespace csvimport::text {

// A span with this bit is a range of Checked::ownText, else of Checked::fileText.
constexpr quint32 kOwnText = 0x80000000u;

// Without the blanks around it (every kind of Unicode space, as QString::trimmed).
std::string_view trimmed(std::string_view s);
// The longest start of s that has at most limit UTF-16 units, cut between characters.
size_t utf16Prefix(std::string_view s, qsizetype limit);
qsizetype utf16Length(std::string_view s);
// A real date as spreadsheets write one, with or without a time after it; *changed gets its
// yyyy-mm-dd form unless it is that already.
bool normalDate(std::string_view text, std::string* changed);
// An exact amount, maybe with a currency sign or thousands separators; *changed gets its plain
// form unless it is that already.
bool normalAmount(std::string_view raw, std::string* changed);
// What made a line unreadable, as the list of errors says it.
QString lineProblemText(LineProblem problem, Encoding encoding);
// The text without an apostrophe an export put before what would be a formula.
std::string_view unguarded(std::string_view t);

} // namespace csvimport::text
