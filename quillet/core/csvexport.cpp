/*
 * Writes an export table to a CSV file through QSaveFile, so the target file changes only on
 * commit. writeTable builds the title line, streams each row from forEachRow straight into a byte
 * buffer through putField, sends that buffer to the file in chunks, then adds the total lines.
 * appendField is the QByteArray form of the same field writer, used for the titles and totals, and
 * guardText shares its formula rule with the import through csvguard.h.
 */
#include "quillet/core/csvexport.h"

#include "quillet/core/csvguard.h"
#include "quillet/core/errors.h"
#include "quillet/core/exportfile.h"
#include "quillet/core/exporttemps.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <string>

namespace csv {

namespace {

bool needsQuotes(char c)
{
    return c == ',' || c == '"' || c == '\n' || c == '\r';
}

// A field written at o, which has room for twice its size and two quotes; the end it reached.
char* putField(char* o, std::string_view t)
{
    // A field with none of the special characters is copied as it is; otherwise it is quoted with
    // each quote doubled, so a"b becomes "a""b". The worst case, all quotes, gives 2n+2 bytes, the
    // room every caller reserves.
    if (std::none_of(t.begin(), t.end(), needsQuotes)) {
        if (!t.empty()) // an empty cell's view may have no pointer at all
            std::memcpy(o, t.data(), t.size());
        return o + t.size();
    }
    *o++ = '"';
    for (char c : t) {
        if (c == '"')
            *o++ = '"';
        *o++ = c;
    }
    *o++ = '"';
    return o;
}

} // namespace

QString guardText(const QString& text)
{
    // Leading apostrophes are skipped before the formula test, so "=1" becomes "'=1" and "'=1"
    // becomes "''=1", and taking one apostrophe off gives each back.
    return needsGuard(QStringView(text)) ? QLatin1Char('\'') + text : text;
}

QString unguardText(const QString& text)
{
    return looksGuarded(QStringView(text)) ? text.mid(1) : text;
}

void appendField(QByteArray& line, std::string_view utf8)
{
    const qsizetype at = line.size();
    // The line grows by the worst case first, and the pointer is taken only after resize, which
    // may move the data; truncate then cuts back to where putField stopped.
    line.resize(at + 2 * qsizetype(utf8.size()) + 2);
    line.truncate(putField(line.data() + at, utf8) - line.constData());
}

void appendField(QByteArray& line, const QByteArray& utf8)
{
    appendField(line, std::string_view(utf8.constData(), size_t(utf8.size())));
}

bool writeTable(const ExportTable& table, const QString& file, const ExportProgress& progress)
{
    exporttemps::sweep(); // what a killed workbook export left
    QSaveFile out(file);
    const QString folder = QFileInfo(file).absolutePath();
    // Cancelling before the throw discards the partial output, so an existing file keeps its
    // content.
    auto fail = [&](const QString& systemText) {
        out.cancelWriting();
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, systemText)));
    };
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());

    // The rows are written by pointer into a buffer that goes to the file a megabyte at a time:
    // an append per cell cost more than the file's own writing.
    constexpr size_t kChunk = 1 << 20;
    std::string buffer(kChunk + 64 * 1024, '\0');
    size_t used = 0;
    auto flush = [&] {
        if (out.write(buffer.data(), qint64(used)) != qint64(used))
            fail(out.errorString());
        used = 0;
    };
    auto room = [&](size_t bytes) {
        // When the next piece would not fit, the buffer is flushed first, so growing it for an
        // oversized piece loses nothing. A pointer from room stays valid only until the next call.
        if (used + bytes > buffer.size()) {
            flush();
            if (bytes > buffer.size())
                buffer.resize(bytes);
        }
        return buffer.data() + used;
    };
    auto putLine = [&](const QByteArray& line) {
        std::memcpy(room(size_t(line.size())), line.constData(), size_t(line.size()));
        used += size_t(line.size());
    };

    // The UTF-8 byte-order mark leads the title line.
    QByteArray titles("\xEF\xBB\xBF");
    for (const ExportColumn& c : table.columns) {
        appendField(titles, guardText(c.title).toUtf8());
        titles += ',';
    }
    // The comma after the last title goes; with no columns there is none to remove.
    titles.chop(titles.endsWith(',') ? 1 : 0);
    putLine(titles + "\r\n");

    const int columns = int(table.columns.size());
    // Only text columns are guarded, so an amount such as -5.00 keeps its minus sign as a number.
    QVector<bool> isText(columns);
    for (int c = 0; c < columns; ++c)
        isText[c] = table.columns[c].kind == ExportColumn::Kind::Text;
    const int rows = table.rowCount();
    std::string guarded;
    const bool complete = table.forEachRow([&](int r, const std::string_view* cells) {
        size_t bytes = 2; // the line end
        for (int c = 0; c < columns; ++c)
            bytes += 2 * cells[c].size() + 4; // quotes, guard and comma at most
        char* o = room(bytes);
        for (int c = 0; c < columns; ++c) {
            if (c)
                *o++ = ',';
            if (isText[c] && needsGuard(cells[c])) {
                guarded.assign(1, '\'');
                guarded.append(cells[c]);
                o = putField(o, guarded);
            } else {
                o = putField(o, cells[c]);
            }
        }
        *o++ = '\r';
        *o++ = '\n';
        used = size_t(o - buffer.data());
        // At rows 511, 1023 and so on the buffer is flushed once past a megabyte, and progress
        // hears r+1 rows; a false answer stops the rows.
        if ((r & 511) == 511) {
            if (used > kChunk)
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

    // An empty line separates the rows from the totals, and each total gives a guarded caption
    // cell and an unguarded amount cell.
    if (!table.totals.isEmpty()) {
        QByteArray totals("\r\n");
        for (const ExportTotalLine& line : table.totals) {
            for (const ExportTotal& t : line) {
                appendField(totals, guardText(t.caption).toUtf8());
                totals += ',';
                appendField(totals, t.amount.toUtf8());
                totals += ',';
            }
            totals.chop(totals.endsWith(',') ? 1 : 0);
            totals += "\r\n";
        }
        putLine(totals);
    }
    flush();
    // A final report with the full row count can still cancel after everything has been written.
    if (progress && !progress(rows)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, out.errorString())));
    return true;
}

} // namespace csv
