#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "quillet/core/statement.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class SqliteStore;

// Records brought into a book from a CSV file: read (UTF-8 with or without a byte-order mark,
// GB18030, or UTF-16 and UTF-32 as Excel's "Unicode text" writes them), map the columns, check
// every line, then write them all in one transaction.
namespace csvimport {

// The first three are the choices of the import dialog; the others are recognised by the file's
// byte-order mark (UTF-16 also by the zero bytes of its ASCII characters).
enum class Encoding { Automatic, Utf8, Gb18030, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
QString encodingName(Encoding encoding); // UTF-8, GB18030, UTF-16, ...

// A field of a line: a range of File::text.
struct Span {
    quint32 offset = 0;
    quint32 size = 0;
};

// What made a line unreadable.
enum class LineProblem : quint8 { None, Encoding, TooLong, TooManyFields, Nul };

// One record of the file: the physical line it starts on (1-based; a quoted line break makes a
// record span lines) and where its fields are. Small, as a large file has many.
struct Line {
    int number = 0;
    int first = 0; // its first field in File::spans
    int count = 0; // how many fields it has
    LineProblem problem = LineProblem::None;
};

// What a file was read from: a CSV text, or the first worksheet of an Excel workbook.
enum class Format { Csv, Xlsx, Xls };

struct File {
    Encoding encoding = Encoding::Utf8; // what the text was read as
    Format format = Format::Csv;
    QVector<Line> lines;
    QString problem; // a problem of the whole rest of the file (a quote never closed), with its line
    // The fields in UTF-8, quotes taken off, all in one buffer: a large file costs no string per
    // field.
    QByteArray text;
    std::vector<Span> spans;

    std::string_view view(const Line& line, int column) const; // empty past the line's fields
    QString field(int line, int column) const;
    QStringList fields(int line) const; // empty past the last line
};

// Limits that keep a hostile file from taking the memory.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
constexpr int kMaxFieldChars = 65536;
// More columns than any ledger or bank statement has; a line with more is refused, and the
// import dialog offers no more columns to map.
constexpr int kMaxFields = 100;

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

// What a column of the file is. The generic amounts go to the record's own category; the six
// specific ones are the ledger's columns (an export of the ledger maps onto them).
enum class Field {
    Ignore,
    Date,
    Category,
    Summary,
    Counterparty,
    Total,
    Settled,
    Outstanding,
    IncomeTotal,
    Received,
    Receivable,
    ExpenseTotal,
    Paid,
    Payable,
    Number, // a record number: not stored, it orders the records as they were made
};
QString fieldTitle(Field field);
QVector<Field> allFields();
// A mapping from the titles of a header line; unknown titles are ignored.
QVector<Field> guessMapping(const QStringList& header);

struct Mapping {
    QVector<Field> columns;
    bool firstLineIsHeader = true;
    // Without a category column: the category of every line; empty to take it from the amounts.
    QString fixedCategory;
    // Other words in the category column and the category they stand for (进账 → 收入).
    QHash<QString, QString> categoryWords;
    // A statement is read by its own rules, not by the columns above.
    Statement statement;
    QVector<SummaryRule> summaryRules;
};

// A record as it will be stored: UTF-8 texts of the columns of qx_ab, bound to the insert as
// they are.
struct Record {
    std::string category; // 收入 or 支出
    std::string date;     // yyyy-mm-dd
    std::string summary;
    std::string counterparty;
    std::string total, settled, outstanding;
    std::string tradeKey; // a statement's trade, so that it is not imported twice; empty otherwise
};

// The index of the trade key among a line's texts, after the seven of the record.
constexpr int kTradeKeyText = 7;

// Why a line of a statement is no record. Not an error: counted apart and shown as skipped.
enum class Skip : quint8 {
    None,
    NotATrade,       // a line after the trades (人民币合计, a ruler, notes)
    Neutral,         // 不计收支, /, money moved between one's own accounts
    NotCompleted,    // 交易关闭, 支付失败
    Refunded,        // paid and refunded in full
    OtherCurrency,   // listed, not imported
    AlreadyImported, // its trade is in the book already
};
QString skipText(Skip skip);

struct CheckedLine {
    int line = 0;
    bool duplicate = false; // the book already holds the same record
    bool totals = false;    // a total line of an export: skipped, not an error
    qint64 order = 0;       // the record number when the file has one
    Skip skip = Skip::None;
    QStringList errors; // empty when the line can be imported
    // The record's texts in the order of Record's members; see Checked::record.
    Span texts[8];
};

struct Checked {
    QVector<CheckedLine> lines;
    QString fileProblem;
    int importable = 0; // no error (duplicates counted too)
    int errors = 0;
    int duplicates = 0;
    int skipped = 0; // lines of a statement that are no records (Skip)
    StatementKind statement = StatementKind::None;
    QStringList categoryWordsUnknown; // category texts neither 收入/支出 nor mapped

    // The records' texts are the file's own where a line holds them as they will be stored, so
    // checking a large file copies next to nothing; what checking made of the others (a date
    // written 2013/7/26, an amount with a currency sign) is in text of its own.
    QByteArray fileText;
    std::string ownText;
    std::string_view text(const CheckedLine& line, int which) const;
    Record record(const CheckedLine& line) const;
};

// The records of a book as keys, for marking duplicates.
using RecordKeys = std::unordered_set<std::string>;
RecordKeys existingRecordKeys(SqliteStore& store, const QString& bookId);
// The same record gives the same key however its amounts are written (100, 100.00); the texts
// in the order of Record's members.
std::string recordKey(const std::string_view (&texts)[7]);

// The trade keys of the statements imported into a book.
RecordKeys existingTradeKeys(SqliteStore& store, const QString& bookId);

// Checks every line; duplicates are marked by existing (records of the book) or, for a
// statement, by trades (its trade keys).
Checked check(const File& file, const Mapping& mapping, const RecordKeys& existing, const RecordKeys& trades = {});

// The rules the user made in earlier imports, and changes to them; each change is its own
// transaction. Throws DbError when the book's file cannot be read or written.
QVector<SummaryRule> summaryRules(SqliteStore& store);
void saveSummaryRule(SqliteStore& store, const SummaryRule& rule); // replaces one with the same words
void deleteSummaryRule(SqliteStore& store, const QString& words);
// The lines to write: without errors or skips (and without duplicates when asked), in the order of their
// record numbers when the file has them, else in the order of the file. They point into checked.
QVector<const CheckedLine*> toImport(const Checked& checked, bool skipDuplicates);
// One line of the error list: 第12行：日期“2013-02-30”不是有效的日期
QString describe(const CheckedLine& line);

// Writes the records into the book and appends their summaries and counterparties to the pick
// lists, all in one transaction; then the store announces recordsChanged and pickListsChanged.
// Returns false when cancelled (nothing written); throws DbError when the write fails (nothing
// written).
bool importRecords(SqliteStore& store, const QString& bookId, const Checked& checked,
                   const QVector<const CheckedLine*>& lines, const std::function<bool(int done)>& progress = {});
bool importRecords(SqliteStore& store, const QString& bookId, const QVector<Record>& records,
                   const std::function<bool(int done)>& progress = {});

} // namespace csvimport
