#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

// The tables of the three data files, their columns and what each column holds, in one place:
// quillet makes its files from it and names tables and columns through it, and the backup tool
// restores exactly the files it describes.
namespace dataschema {

// What a column holds. Every value is written as text; the kind says how it is read and sorted.
enum class Kind {
    Key,          // number given by the database; newest row has the highest
    Text,         // free text
    Date,         // yyyy-MM-dd
    Amount,       // decimal number as text; summed exactly
    Flag,         // "1" or "0"
    Link,         // the key of a row of another table, as text
    PasswordHash, // Argon2id string of the password, or empty
};

struct Column {
    QLatin1String name;
    Kind kind;
    int width; // characters the column holds; 0 for a key

    operator QString() const { return QString(name); }
};

// Table qx_aa of the main file: the account books.
namespace qx_aa {
inline constexpr QLatin1String table{"qx_aa"};
inline constexpr Column aid{QLatin1String("aid"), Kind::Key, 0};
inline constexpr Column a1{QLatin1String("a1"), Kind::Text, 20}; // name
inline constexpr Column a2{QLatin1String("a2"), Kind::Text, 50}; // created: date, blank, time
inline constexpr Column a3{QLatin1String("a3"), Kind::Text, 40}; // remark
inline constexpr Column a6{QLatin1String("a6"), Kind::Flag, 1};  // "1" on the current book
} // namespace qx_aa

// Table qx_ab of the main file: income and expense records.
namespace qx_ab {
inline constexpr QLatin1String table{"qx_ab"};
inline constexpr Column bid{QLatin1String("bid"), Kind::Key, 0};
inline constexpr Column b1{QLatin1String("b1"), Kind::Text, 10}; // category: 收入 or 支出
inline constexpr Column b2{QLatin1String("b2"), Kind::Date, 10};
inline constexpr Column b3{QLatin1String("b3"), Kind::Text, 160};    // summary
inline constexpr Column b4{QLatin1String("b4"), Kind::Text, 160};    // counterparty
inline constexpr Column b5{QLatin1String("b5"), Kind::Amount, 25};   // income total
inline constexpr Column b6{QLatin1String("b6"), Kind::Amount, 25};   // received
inline constexpr Column b7{QLatin1String("b7"), Kind::Amount, 25};   // receivable
inline constexpr Column b8{QLatin1String("b8"), Kind::Amount, 25};   // expense total
inline constexpr Column b9{QLatin1String("b9"), Kind::Amount, 25};   // paid
inline constexpr Column b10{QLatin1String("b10"), Kind::Amount, 25}; // payable
inline constexpr Column b14{QLatin1String("b14"), Kind::Link, 20};   // the book's aid
inline constexpr QLatin1String bookIndex{"qx_ab_b14"};
} // namespace qx_ab

// Table qx_ac of the main file: the trades of imported statements, so that none is imported
// twice. Made by the first import of a statement; a key whose record is gone counts no more.
namespace qx_ac {
inline constexpr QLatin1String table{"qx_ac"};
inline constexpr Column acid{QLatin1String("acid"), Kind::Key, 0};  // the record's bid
inline constexpr Column ac1{QLatin1String("ac1"), Kind::Link, 20};  // the book's aid
inline constexpr Column ac2{QLatin1String("ac2"), Kind::Text, 200}; // the trade key
} // namespace qx_ac

// Table qx_ad of the main file: the user's rules for statements, a counterparty's words and the
// summary its lines get. Made when the first rule is saved.
namespace qx_ad {
inline constexpr QLatin1String table{"qx_ad"};
inline constexpr Column adid{QLatin1String("adid"), Kind::Key, 0};
inline constexpr Column ad1{QLatin1String("ad1"), Kind::Text, 160}; // the counterparty's words
inline constexpr Column ad2{QLatin1String("ad2"), Kind::Text, 160}; // the summary
} // namespace qx_ad

// Tables a1 (summaries) and a2 (counterparties) of the pick-list file; both have these columns.
namespace picklist {
inline constexpr QLatin1String summaries{"a1"};
inline constexpr QLatin1String counterparties{"a2"};
inline constexpr Column zid{QLatin1String("zid"), Kind::Key, 0};
inline constexpr Column z1{QLatin1String("z1"), Kind::Text, 160};
} // namespace picklist

// Table qx_ua of the detail file: detail lines of records.
namespace qx_ua {
inline constexpr QLatin1String table{"qx_ua"};
inline constexpr Column uaid{QLatin1String("uaid"), Kind::Key, 0};
inline constexpr Column ua1{QLatin1String("ua1"), Kind::Text, 20}; // kind
inline constexpr Column ua2{QLatin1String("ua2"), Kind::Date, 10};
inline constexpr Column ua3{QLatin1String("ua3"), Kind::Text, 160}; // summary
inline constexpr Column ua4{QLatin1String("ua4"), Kind::Text, 160}; // remark
inline constexpr Column ua5{QLatin1String("ua5"), Kind::Amount, 25};
inline constexpr Column ua6{QLatin1String("ua6"), Kind::Link, 20}; // the record's bid
inline constexpr QLatin1String recordIndex{"qx_ua_ua6"};
} // namespace qx_ua

// Table qx_ub of the detail file: the one password row, addressed by ub3.
namespace qx_ub {
inline constexpr QLatin1String table{"qx_ub"};
inline constexpr Column ub1{QLatin1String("ub1"), Kind::PasswordHash, 255};
inline constexpr Column ub2{QLatin1String("ub2"), Kind::Flag, 1};  // start-up password on
inline constexpr Column ub3{QLatin1String("ub3"), Kind::Text, 10}; // row key
inline constexpr Column ub4{QLatin1String("ub4"), Kind::Flag, 1};  // a password is in force
// Unused; quillet writes "0", but old files may hold any one character here.
inline constexpr Column ub5{QLatin1String("ub5"), Kind::Text, 1};
inline constexpr QLatin1String rowKey{"8"};
} // namespace qx_ub

// How a table's first column is numbered.
enum class KeyNumbering {
    None,         // no key column
    RowId,        // integer primary key: a number may be given again once its row is gone
    AutoNumbered, // integer primary key autoincrement: never given again
};

struct Index {
    QLatin1String name;
    QLatin1String column;
};

struct Table {
    QLatin1String name;
    QList<Column> columns; // in order; with a key, the key is the first
    KeyNumbering key;
    bool optional; // made by quillet when first needed, so a file may lack it
    QList<Index> indexes;

    bool keyed() const { return key != KeyNumbering::None; }
    QStringList columnNames() const;
};

struct DataFile {
    QString name;
    QList<Table> tables; // in order
};

// The three data files in the order of names::kMainFile, kPickFile, kDetailFile.
const QList<DataFile>& dataFiles();
// The file of that name; nullptr when it is none of ours.
const DataFile* dataFile(const QString& name);
// The table of that name in any file; nullptr when it is none of ours.
const Table* table(QLatin1String name);

// The statement that makes a table; an optional one only if it is not there yet.
QString createTable(const Table& table);
// The statements that make its indexes, each only if it is not there yet.
QStringList createIndexes(const Table& table);
// What makes a new file: its tables that are not optional, then their indexes.
QStringList createStatements(const DataFile& file);

} // namespace dataschema
