#include "quillet/core/csvexport.h"

#include "quillet/core/errors.h"
#include "quillet/core/exportfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <string>

namespace csv {

namespace {

bool startsFormula(QStringView t)
{
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

bool looksGuarded(QStringView t)
{
    // An apostrophe before what would be a formula, or before another such guard.
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'\'')
        ++i;
    return i > 0 && startsFormula(t.mid(i));
}

} // namespace

QString guardText(const QString& text)
{
    if (startsFormula(text) || looksGuarded(text))
        return QLatin1Char('\'') + text;
    return text;
}

QString unguardText(const QString& text)
{
    return looksGuarded(text) ? text.mid(1) : text;
}

void appendField(QByteArray& line, std::string_view utf8)
{
    bool quote = false;
    for (char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line.append(utf8.data(), qsizetype(utf8.size()));
        return;
    }
    line += '"';
    for (char c : utf8) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

void appendField(QByteArray& line, const QByteArray& utf8)
{
    appendField(line, std::string_view(utf8.constData(), size_t(utf8.size())));
}

namespace {

bool startsFormula(std::string_view t)
{
    if (t.empty())
        return false;
    const char c = t.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// guardText on UTF-8: the guard characters are all ASCII.
bool needsGuard(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && t[i] == '\'')
        ++i;
    return startsFormula(t.substr(i));
}

} // namespace

bool writeTable(const ExportTable& table, const QString& file, const ExportProgress& progress)
{
    QSaveFile out(file);
    const QString folder = QFileInfo(file).absolutePath();
    auto fail = [&](const QString& systemText) {
        out.cancelWriting();
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, systemText)));
    };
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());

    constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer("\xEF\xBB\xBF");
    buffer.reserve(kChunk + 64 * 1024);
    auto flush = [&] {
        if (out.write(buffer) != buffer.size())
            fail(out.errorString());
        buffer.clear();
    };
    auto endLine = [&] {
        if (buffer.endsWith(','))
            buffer.chop(1);
        buffer += "\r\n";
    };

    for (const ExportColumn& c : table.columns) {
        appendField(buffer, guardText(c.title).toUtf8());
        buffer += ',';
    }
    endLine();

    const int columns = int(table.columns.size());
    QVector<bool> isText(columns);
    for (int c = 0; c < columns; ++c)
        isText[c] = table.columns[c].kind == ExportColumn::Kind::Text;
    const int rows = table.rowCount();
    std::string guarded;
    const bool complete = table.forEachRow([&](int r, const std::string_view* cells) {
        for (int c = 0; c < columns; ++c) {
            if (isText[c] && needsGuard(cells[c])) {
                guarded.assign(1, '\'');
                guarded.append(cells[c]);
                appendField(buffer, guarded);
            } else {
                appendField(buffer, cells[c]);
            }
            buffer += ',';
        }
        endLine();
        if ((r & 511) == 511) {
            if (buffer.size() > kChunk)
                flush();
            if (progress && !progress(r + 1))
                return false;
        }
        return true;
    });
    if (!complete) {
        out.cancelWriting();
        return false;
    }

    if (!table.totals.isEmpty()) {
        buffer += "\r\n";
        for (const ExportTotalLine& line : table.totals) {
            for (const ExportTotal& t : line) {
                appendField(buffer, guardText(t.caption).toUtf8());
                buffer += ',';
                appendField(buffer, t.amount.toUtf8());
                buffer += ',';
            }
            endLine();
        }
    }
    flush();
    if (progress && !progress(rows)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, out.errorString())));
    return true;
}

} // namespace csv
