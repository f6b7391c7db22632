#pragma once

#include <cstddef>

// The formula guard of CSV texts: one rule for the export, which sets it, and the import, which
// takes it off. A text starting with = + - @, a tab or a carriage return is what Excel and WPS run
// as a formula (=cmd|' /C calc'!A0); it gets a leading apostrophe, as a spreadsheet itself marks a
// text. A text that already looks guarded gets one more, so taking one off always gives the text
// back. The characters are ASCII: the same rule serves UTF-16 (QStringView) and UTF-8
// (std::string_view) text.
namespace csv {

template <typename Ch> bool isFormulaStart(Ch c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Whether the text, past its leading apostrophes, starts as a formula: the export guards it.
template <typename Text> bool needsGuard(const Text& t)
{
    std::size_t i = 0;
    while (i < std::size_t(t.size()) && t[i] == u'\'')
        ++i;
    return i < std::size_t(t.size()) && isFormulaStart(t[i]);
}

// Whether the text carries a guard an export put there.
template <typename Text> bool looksGuarded(const Text& t)
{
    return t.size() > 0 && t[0] == u'\'' && needsGuard(t);
}

} // namespace csv
