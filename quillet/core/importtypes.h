#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The values an import passes on: the file as read, how its columns map, a statement's layout
// and the checked lines that are written. Reading and checking are in csvimport.h and
// statement.h; the store writes them.
namespace csvimport {

// The first three are the choices of the import dialog; the others are recognised by the file's
// byte-order mark (UTF-16 also by the zero bytes of its ASCII characters).
enum class Encoding { Automatic, Utf8, Gb18030, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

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

// Who wrote a statement: a payment app or a bank. The kind decides the name shown and the
// prefix of the trade keys that stop a statement from being imported twice.
enum class StatementKind : quint8 { None, Alipay, WeChatPay, Meituan, JD, ChinaMerchantsBank, Bank, Payments };

// A statement as a bookkeeper reads it: where its title row is and which column holds what.
// A column is -1 where the statement has none.
struct Statement {
    StatementKind kind = StatementKind::None;
    int titleLine = -1; // index in File::lines

    QVector<int> dates; // the first that is filled gives the day (交易成功时间, then 交易创建时间)
    int time = -1;      // a time column of its own, for the trade key
    // How a line says money came in or went out: a 收/支 column, a 借贷 column, two amount
    // columns, or else the sign of the one amount.
    int direction = -1;
    int debitCredit = -1;
    int incomeAmount = -1, expenseAmount = -1;
    int amount = -1; // 实付金额 where there is one
    int counterparty = -1;
    int summary = -1;
    int tradeType = -1; // 交易类型 or 交易分类: the summary where the goods are not named
    int status = -1;
    int tradeNumber = -1;
    int currency = -1;
    int balance = -1;

    bool isStatement() const { return kind != StatementKind::None; }
};

// A remembered rule of the user's: lines whose counterparty contains `words` get `summary`.
struct SummaryRule {
    QString words;
    QString summary;
};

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

} // namespace csvimport
