#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TDataModule2;

// Records brought into a book from a CSV file: read (UTF-8 with or without a byte-order mark, or
// GB18030), map the columns, check every line, then write them all in one transaction.
namespace csvimport {

enum class Encoding { Automatic, Utf8, Gb18030 };

// One record of the file: the physical line it starts on (1-based; a quoted line break makes a
// record span lines) and its fields.
struct Line {
    int number = 0;
    QStringList fields;
    QString problem; // what made the line unreadable (encoding, length); empty when none
};

struct File {
    Encoding encoding = Encoding::Utf8; // what the text was read as
    QVector<Line> lines;
    QString problem; // a problem of the whole rest of the file (a quote never closed), with its line
};

// Limits that keep a hostile file from taking the memory.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
constexpr int kMaxFieldChars = 65536;
constexpr int kMaxFields = 1000;

File parse(const QByteArray& bytes, Encoding encoding = Encoding::Automatic);
// Reads and parses a file; QuilletError naming it when it cannot be read or is too large.
File readFile(const QString& path, Encoding encoding = Encoding::Automatic);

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
};

// A record as it will be stored: texts of the columns of qx_ab.
struct Record {
    QString category; // 收入 or 支出
    QString date;     // yyyy-mm-dd
    QString summary;
    QString counterparty;
    QString total, settled, outstanding;
};

struct CheckedLine {
    int line = 0;
    Record record;
    QStringList errors;     // empty when the line can be imported
    bool duplicate = false; // the book already holds the same record
    bool totals = false;    // a total line of an export: skipped, not an error
    qint64 order = 0;       // the record number when the file has one
};

struct Checked {
    QVector<CheckedLine> lines;
    QString fileProblem;
    int importable = 0; // no error (duplicates counted too)
    int errors = 0;
    int duplicates = 0;
    QStringList categoryWordsUnknown; // category texts neither 收入/支出 nor mapped
};

// The records of a book as keys, for marking duplicates.
QSet<QString> existingRecordKeys(TDataModule2& store, const QString& bookId);
QString recordKey(const Record& record);

Checked check(const File& file, const Mapping& mapping, const QSet<QString>& existing);
// The records to write: lines without errors (and without duplicates when asked), in the order
// of their record numbers when the file has them, else in the order of the file.
QVector<Record> toImport(const Checked& checked, bool skipDuplicates);
// One line of the error list: 第12行：日期“2013-02-30”不是有效的日期
QString describe(const CheckedLine& line);

// Writes the records into the book and appends their summaries and counterparties to the pick
// lists, all in one transaction; then the store announces recordsChanged and pickListsChanged.
// Returns false when cancelled (nothing written); throws DbError when the write fails (nothing
// written).
bool importRecords(TDataModule2& store, const QString& bookId, const QVector<Record>& records,
                   const std::function<bool(int done)>& progress = {});

} // namespace csvimport
