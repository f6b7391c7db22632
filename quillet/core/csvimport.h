#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "quillet/core/importtypes.h"
#include "quillet/core/statement.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Records brought into a book from a CSV file: read (UTF-8 with or without a byte-order mark,
// GB18030, or UTF-16 and UTF-32 as Excel's "Unicode text" writes them), map the columns, check
// every line; the store writes them all in one transaction (Store::importRecords).
namespace csvimport {

QString encodingName(Encoding encoding); // UTF-8, GB18030, UTF-16, ...

// The bytes become the file's text (quoted fields are unescaped where they stand), so a file
// read for this is not copied.
File parse(QByteArray bytes, Encoding encoding = Encoding::Automatic);
// Reads and parses a regular file, a CSV text or an Excel workbook (.xlsx or .xls, told by its
// first bytes, whatever its name); QuilletError naming it when it is no regular file (a named
// pipe would block the read for good), cannot be read, is too large, changed while it was read,
// or is a broken workbook. The encoding is for a CSV text only.
File readFile(const QString& path, Encoding encoding = Encoding::Automatic);
// The same, telling progress(bytes read, file size) between pieces of the read; progress may run
// on another thread than the caller's. Returns nothing when progress returned false.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;
std::optional<File> readFile(const QString& path, Encoding encoding, const ReadProgress& progress);

QString fieldTitle(Field field);
QVector<Field> allFields();
// A mapping from the titles of a header line; unknown titles are ignored.
QVector<Field> guessMapping(const QStringList& header);

QString skipText(Skip skip);

// The same record gives the same key however its amounts are written (100, 100.00); the texts
// in the order of Record's members.
std::string recordKey(const std::string_view (&texts)[7]);

// Checks every line; duplicates are marked by existing (records of the book) or, for a
// statement, by trades (its trade keys).
Checked check(const File& file, const Mapping& mapping, const RecordKeys& existing, const RecordKeys& trades = {});

// The lines to write: without errors or skips (and without duplicates when asked), in the order of their
// record numbers when the file has them, else in the order of the file. They point into checked.
QVector<const CheckedLine*> toImport(const Checked& checked, bool skipDuplicates);
// One line of the error list: 第12行：日期“2013-02-30”不是有效的日期
QString describe(const CheckedLine& line);

} // namespace csvimport
