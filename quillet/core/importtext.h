#pragma once

#include "quillet/core/importtypes.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

// The text rules of the import that the reading of statements shares with the reading of any
// other table; defined in csvimport.cpp.
namespace csvimport::text {

// A span with this bit is a range of Checked::ownText, else of Checked::fileText.
constexpr quint32 kOwnText = 0x80000000u;

constexpr std::string_view kIncome = "收入";
constexpr std::string_view kExpense = "支出";

// Without the blanks around it (every kind of Unicode space, as QString::trimmed).
std::string_view trimmed(std::string_view s);
// The longest start of s that has at most limit UTF-16 units, cut between characters.
size_t utf16Prefix(std::string_view s, qsizetype limit);
qsizetype utf16Length(std::string_view s);
// The day of a real date as spreadsheets and statements write one, with or without a time after
// it, as yyyy-mm-dd: the start of text when it is written so, else *changed made from it.
std::optional<std::string_view> normalDate(std::string_view text, std::string* changed);
// An exact amount, maybe with a currency sign or thousands separators; *changed gets its plain
// form unless it is that already.
bool normalAmount(std::string_view raw, std::string* changed);
// What made a line unreadable, as the list of errors says it.
QString lineProblemText(LineProblem problem, Encoding encoding);
// The text without an apostrophe an export put before what would be a formula.
std::string_view unguarded(std::string_view t);
// A column's title without what varies between the versions of a file: blanks, tabs, quotes,
// colons, full-width brackets, the ledger's sort marks, an export's formula guard.
QString plainTitle(const QString& title);

// The texts of the lines a check makes: spans of the file's text where a line holds a text as
// it will be stored, else of the check's own text (where the two categories are from the start,
// for every line to point to).
class Spans {
public:
    Spans(const File& file, Checked& out) : out_(out), base_(file.text.constData())
    {
        out.fileProblem = file.problem;
        out.fileText = file.text;
        out.ownText.append(kIncome).append(kExpense);
    }
    Span inFile(std::string_view v) const
    {
        return v.empty() ? Span{} : Span{quint32(v.data() - base_), quint32(v.size())};
    }
    Span own(std::string_view v)
    {
        const Span s{kOwnText | quint32(out_.ownText.size()), quint32(v.size())};
        out_.ownText.append(v);
        return s;
    }
    // A day normalDate gave for text.
    Span day(std::string_view day, const std::string& changed) { return changed.empty() ? inFile(day) : own(day); }

    const Span income{kOwnText, quint32(kIncome.size())};
    const Span expense{kOwnText | quint32(kIncome.size()), quint32(kExpense.size())};

private:
    Checked& out_;
    const char* base_;
};

} // namespace csvimport::text
