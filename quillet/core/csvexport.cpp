#include "quillet/core/csvexport.h"

#include "quillet/core/errors.h"
#include "quillet/core/exportfile.h"

#include <QFileInfo>
#include <QSaveFile>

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

void appendField(QByteArray& line, const QByteArray& utf8)
{
    bool quote = false;
    for (char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line += utf8;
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

    QByteArray buffer("\xEF\xBB\xBF");
    buffer.reserve(1 << 20);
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
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString text = table.cell(r, c);
            appendField(buffer, (table.columns[c].kind == ExportColumn::Kind::Text ? guardText(text) : text).toUtf8());
            buffer += ',';
        }
        endLine();
        if ((r & 511) == 511) {
            if (buffer.size() > (1 << 20) - 4096)
                flush();
            if (progress && !progress(r + 1)) {
                out.cancelWriting();
                return false;
            }
        }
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
