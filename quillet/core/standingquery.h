#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

// A key whose byte order is Chinese text order: Latin letters (case ignored) before Han
// characters, Han characters by pinyin.
std::string chineseSortKey(std::string_view utf8);

// A static cursor: open() reads the rows of its statement once; they do not follow later
// changes until it is reopened. It has a current row, sorts its loaded rows in place, and
// deleting the current row deletes that row from its table.
class StandingQuery : public QObject {
    Q_OBJECT
public:
    // table and keyField name the row that deleteCurrent() removes; empty for read-only queries.
    StandingQuery(const QString& name, const QString& connection, const QString& sql, const QString& table = {},
                  const QString& keyField = {}, QObject* parent = nullptr);

    QString name() const { return objectName(); }
    QString connection() const { return connection_; }

    // The statement and its bound values (positional '?' parameters); takes effect at open().
    void setStatement(const QString& sql, const QVariantList& params = {});
    QString statement() const { return sql_; }
    QVariantList parameters() const { return params_; }

    void open(); // throws DbError; the query stays closed on failure
    void close();
    void reopen()
    {
        close();
        open();
    }
    bool isOpen() const { return open_; }

    int rowCount() const { return int(order_.size()); }
    bool isEmpty() const { return order_.isEmpty(); }
    QStringList fields() const { return fields_; }
    int fieldIndex(const QString& field) const; // -1 when absent

    int currentRow() const { return current_; } // -1 when empty
    void setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void next();
    void prior();

    // Texts of the current row, or of a given row; empty for NULL, no row or an unknown field.
    QString text(const QString& field) const { return text(current_, field); }
    QString text(int row, const QString& field) const;
    QString cell(int row, int fieldIndex) const; // null QString for NULL

    // Visits the rows in display order with the texts of the given fields as UTF-8 (empty for
    // NULL, an unknown field or a row deleted since the open); the visitor returns false to
    // stop, and so does this. A whole-row query is read in one pass of its statement rather
    // than row by row, so a 100,000-row export does not go through the block cache.
    using RowVisitor = std::function<bool(int row, const std::string_view* cells)>;
    bool forEachRow(const QVector<int>& fieldIndexes, const RowVisitor& visit) const;
    bool isNull(int row, int fieldIndex) const { return cell(row, fieldIndex).isNull(); }
    // A query over whole rows of a table keyed by an auto number knows each row's key: for
    // following its changes row by row instead of reading every row again.
    bool hasRowKeys() const { return lazy_; }
    QVector<qint64> rowKeys() const { return lazy_ ? order_ : QVector<qint64>(); }
    qint64 rowKey(int row) const { return lazy_ && row >= 0 && row < order_.size() ? order_[row] : -1; }
    // One field of the table's rows with the given keys, as they are in the table now (a key
    // whose row is gone is absent). Throws DbError.
    QHash<qint64, QString> cellsOfKeys(const QVector<qint64>& keys, int fieldIndex) const;

    // Sorts the loaded rows by one field; amounts and keys by value, other fields as text in
    // Chinese order (pinyin; Latin letters without regard to case).
    void sortBy(const QString& field, Qt::SortOrder order);
    // The same, from a sort text such as "b5 ASC".
    void sortBy(const QString& sortText);

    // Deletes the current row from its table, then from the loaded rows. Nothing when empty.
    void deleteCurrent();

    // Changes fields of the current row in its table and in the loaded rows.
    void updateCurrent(const QStringList& fields, const QStringList& values);
    // Inserts a row into the table; the loaded rows are not changed (reopen to see it).
    QString insertRow(const QStringList& fields, const QStringList& values);

Q_SIGNALS:
    void aboutToChange(); // rows are about to be replaced, reordered or closed
    void changed();       // rows replaced, reordered, opened or closed
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    void currentRowChanged(int row);

private:
    enum class Kind { Text, Number, Amount };
    Kind kindOf(const QString& field) const;
    void requireTable() const;
    void openEager(struct sqlite3* db);
    void openLazy(struct sqlite3* db);
    void sortEager(int col, bool asc);
    void sortLazy(int col, bool asc);
    const QVector<QString>* lazyRow(int row) const;
    bool forEachLazyRow(const QVector<int>& fieldIndexes, const RowVisitor& visit) const;
    std::optional<bool> walkKeyRange(const QVector<int>& fieldIndexes, const RowVisitor& visit) const;
    void fetchAround(int row) const;
    QString keyOf(int row) const;

    QString connection_;
    QString sql_;
    QVariantList params_;
    QString table_;
    QString keyField_;
    bool open_ = false;
    // Lazy: a query of a whole table row ("select * from <table> ...") keyed by an auto number
    // reads only the keys at open and fetches rows in blocks as they are looked at, so a book of
    // a million records opens at once. The rows still do not follow later changes of the order
    // or membership until reopened; every writer of the program reopens what it changes.
    bool lazy_ = false;
    QStringList fields_;
    QVector<qint64> order_; // display order: loaded row indexes (eager) or keys (lazy)
    int current_ = -1;

    // Eager: the loaded cells (rows * fields, in load order) as UTF-8 in one arena. Cell i ends
    // at ends_[i] & kOffset and starts where cell i - 1 ends; kNull marks NULL.
    static constexpr quint32 kNull = 0x80000000u;
    static constexpr quint32 kOffset = 0x7fffffffu;
    std::string_view raw(int loadedCell) const;
    bool rawIsNull(int loadedCell) const { return ends_[loadedCell] & kNull; }
    std::string arena_;
    QVector<quint32> ends_;
    QHash<int, QString> edited_; // cells changed through updateCurrent, by loaded cell index
    int loadedRows_ = 0;

    // Lazy: rows fetched so far, by key (bounded; dropped wholesale when it grows too large).
    mutable QHash<qint64, QVector<QString>> cache_;
};
