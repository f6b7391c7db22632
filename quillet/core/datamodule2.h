#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

#include "quillet/core/periodreport.h"
#include "quillet/core/receivables.h"

class StandingQuery;
struct sqlite3;
class SumQuery;

// The one place that opens the three data files: the connections, the standing queries, the
// six book totals, and the operations on the records of the current book.
class TDataModule2 : public QObject {
    Q_OBJECT
public:
    // Opens the connections and the queries marked open. Throws DataFileError or DbError.
    explicit TDataModule2(QObject* parent = nullptr);
    ~TDataModule2() override;

    static inline const QString conn_qx_m = QStringLiteral("conn_qx_m");
    static inline const QString conn_qx_f = QStringLiteral("conn_qx_f");
    static inline const QString conn_qx_u = QStringLiteral("conn_qx_u");
    // The pick-list file is also attached to conn_qx_m under this name, so that a record and its
    // pick-list items are written in one transaction across both files.
    static inline const QString pickSchema = QStringLiteral("pick");

    // The statement that lists the records of one book, newest first; the id is its one parameter.
    static QString ledgerStatement();

    StandingQuery* Query_qx_aa = nullptr;
    StandingQuery* Query_qx_ab = nullptr;
    StandingQuery* Query_qx_a1 = nullptr;
    StandingQuery* Query_qx_a2 = nullptr;
    SumQuery* Query_count_shouru = nullptr;
    SumQuery* Query_count_yishou = nullptr;
    SumQuery* Query_count_yingshou = nullptr;
    SumQuery* Query_count_zhichu = nullptr;
    SumQuery* Query_count_yifu = nullptr;
    SumQuery* Query_count_yingfu = nullptr;
    StandingQuery* check_data = nullptr;
    StandingQuery* check_f_data = nullptr;
    StandingQuery* Query_qx_ua = nullptr;
    StandingQuery* Query_qx_ub = nullptr;

    // The six sum queries in their refresh order.
    QVector<SumQuery*> sumQueries() const;

    // ---- Detail lines, summaries and statistics (detailstore.cpp) ----
    // One detail line as typed: category, date, summary, remark, amount.
    struct DetailLine {
        QString category, date, summary, remark, amount;
    };
    // Query_qx_ua gets the lines of this record, newest first.
    void reloadDetails(const QString& recordId);
    // Each is one write; after it the store emits detailsChanged().
    void addDetail(const QString& recordId, const DetailLine& line);
    void updateDetail(const QString& detailId, const DetailLine& line);
    // Deletes the current line of Query_qx_ua; nothing when it has none.
    void deleteCurrentDetail();
    // The exact sum of the amounts of a record's detail lines (blank amounts count as nothing);
    // no sum and the line named in `problem` when an amount is no number or the sum too large.
    struct DetailTotal {
        std::optional<Money> sum;
        QString problem;
    };
    DetailTotal detailTotal(const QString& recordId) const;

    // The records of one book whose category contains the text (literally), newest first.
    static QString categoryStatement();
    bool bookHasRecords(const QString& bookId) const;
    bool anyRecords() const;
    // Exact sums of these amount columns over the records categoryStatement() selects; empty
    // text where nothing counts.
    QStringList categoryTotals(const QString& category, const QString& bookId, const QStringList& columns) const;
    // Overall statistics: the number of books, then the six exact sums over every record.
    QStringList statistics() const;
    // ---- end of detail lines, summaries and statistics ----

    // Reload of the ledger list: Query_qx_ab gets the records of this book, newest first.
    void reloadLedger(const QString& bookId);
    // Book-total refresh: the six sums for this book, in order. A failure leaves the failed
    // query closed, the earlier ones refreshed and the later ones as they were, and throws.
    void refreshBookTotals(const QString& bookId);
    // One-time schema upgrade driven by "check.ini". True when it ran to the end.
    bool runSchemaUpgrade();

    // ---- Books, records, pick lists, password -------------------------------------------------
    // Each write is one transaction. After the commit the store brings its own standing queries
    // of what changed up to date (book list, current book row, pick lists, password row) and then
    // signals; views that hold their own queries or statements reload in their slots.

    // The current book row: the book flagged current, as read at the last openCurrentBook().
    StandingQuery* Query_zhangben = nullptr;
    static QString currentBookStatement();
    void openCurrentBook();
    QString currentBookId() const; // empty when no book is current
    QString currentBookName() const;

    // A new book becomes the only current book. Signals booksChanged, currentBookChanged.
    void createBook(const QString& name, const QString& created, const QString& remark);
    // The book becomes the only current one; a book removed meanwhile is refused with an error
    // and no flag changes. Signals booksChanged, currentBookChanged.
    void switchBook(const QString& id);
    // Signals booksChanged; the current book renamed is read again, so its new name shows at once.
    void renameBook(const QString& id, const QString& name);
    void annotateBook(const QString& id, const QString& remark); // signals booksChanged
    // Removes the book and its records; the default book is refused (false, nothing written). A
    // removed current book leaves the default book current. The book leaves the loaded rows of
    // Query_qx_aa in place. Signals booksChanged, recordsChanged, and currentBookChanged when
    // it was the current book.
    bool removeBook(const QString& id);

    // The texts of one record as the entry dialogs hold them; amounts as typed.
    struct RecordTexts {
        QString category; // schema::kIncome or schema::kExpense
        QString date;
        QString summary;
        QString counterparty;
        QString total;
        QString settled;
        QString outstanding;
    };
    // The record and its summary and counterparty as new pick-list items, in one transaction
    // across both files. Signals recordsChanged, pickListsChanged.
    void addRecord(const QString& bookId, const RecordTexts& record);
    // Rewrites the columns of the record's own category; also files the two pick-list items.
    void updateRecord(const QString& recordId, const RecordTexts& record);
    void deleteRecord(const QString& recordId); // signals recordsChanged
    // Query_qx_ab gets the records of the book whose texts contain each given text literally
    // (Latin letters without regard to case); an empty text adds no condition.
    struct RecordSearch {
        QString category;
        QString datePrefix; // "2013-07-" or "2013"
        QString summary;
        QString counterparty;
    };
    void searchRecords(const QString& bookId, const RecordSearch& search);

    enum class PickList { Summaries, Counterparties };
    StandingQuery* pickList(PickList list) const;
    // Pick-list items by their key zid. Adding reopens the list with the new item on top and
    // current; editing and deleting change the loaded rows in place. Signal pickListsChanged.
    void addPickItem(PickList list, const QString& text);
    void editPickItem(PickList list, const QString& key, const QString& text);
    void deletePickItem(PickList list, const QString& key);

    // The start-up password (the row of Query_qx_ub as last read).
    bool passwordIsOn() const;    // the switch ub2 is "1"
    bool passwordInForce() const; // ub4: a password was set, so changing it asks for the old one
    bool verifyPassword(const QString& typed) const;
    // Switches the password on with this password. Signals passwordChanged.
    void setPassword(const QString& typed);
    void switchPasswordOff(); // keeps the stored hash, no longer in force; signals passwordChanged
    void reloadPasswordRow();

signals:
    void booksChanged();
    // ---- end of books, records, pick lists, password ------------------------------------------

public:
    // ---- Receivables ledger, settling and period reports ----
    receivables::Ledger receivablesLedger(const receivables::Scope& scope, bool everyCounterparty,
                                          const QDate& asOf) const;
    QVector<receivables::OpenRecord> openRecords(const receivables::Scope& scope, const QString& counterparty) const;
    periodreport::Report periodReport(const receivables::Scope& scope, std::optional<int> year) const;
    QVector<int> reportYears(const receivables::Scope& scope) const;
    // 收款 / 付款 in one transaction (receivables::settle); then recordsChanged() and detailsChanged().
    QVector<receivables::Application> settle(const receivables::SettleRequest& request);
    // ---- end of receivables ----

signals:
    // What changed after a store operation committed; views reload in their slots.
    void currentBookChanged();
    void recordsChanged();
    void pickListsChanged();
    void detailsChanged();
    void passwordChanged();

public:
    // After records were written (a save, an import): the pick lists are read again, then
    // recordsChanged and pickListsChanged.
    void recordWritten();

private:
    static sqlite3* handleOf(const QString& connection);
    void booksWritten(bool currentChanged);
    static void onFile(const QString& file, const std::function<void()>& step);
    void openConnection(const QString& name, const QString& file);
};
