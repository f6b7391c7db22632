// What both workbook fuzzers check of a read: the lines the CSV parser's rules allow, whatever the
// workbook holds.
#pragma once

#include "quillet/core/csvimport.h"
#include "quillet/core/errors.h"

#include <QString>

#include <cstdlib>
#include <optional>

namespace fuzzworkbook {

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

template <typename Read> void readAndCheck(const uint8_t* data, size_t size, Read read)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<csvimport::File> file;
    try {
        file = read(bytes);
    } catch (const QuilletError& e) {
        // A refusal names the file.
        check(e.message().contains(QStringLiteral("“fuzz”")));
        return;
    }
    check(file.has_value());
    int previous = 0;
    for (const csvimport::Line& line : file->lines) {
        check(line.number > previous);
        previous = line.number;
        check(line.count >= 0 && line.count <= csvimport::kMaxFields);
        check(line.first >= 0 && size_t(line.first) + size_t(line.count) <= file->spans.size());
        bool blank = true;
        for (int c = 0; c < line.count; ++c) {
            const csvimport::Span& s = file->spans[size_t(line.first + c)];
            check(quint64(s.offset) + s.size <= quint64(file->text.size()));
            const QByteArray field = file->text.mid(s.offset, s.size);
            // Valid UTF-8, no longer than a field may be.
            const QString text = QString::fromUtf8(field);
            check(text.toUtf8() == field);
            check(text.size() <= csvimport::kMaxFieldChars);
            blank = blank && text.trimmed().isEmpty();
        }
        check(!blank || line.problem != csvimport::LineProblem::None);
    }
}

} // namespace fuzzworkbook
