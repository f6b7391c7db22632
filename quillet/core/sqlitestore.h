#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

#include "quillet/core/periodreport.h"
#include "quillet/core/receivables.h"
#include "quillet/core/store.h"

class SqlitePickItemList;
class StandingQuery;
struct sqlite3;

// The store on the three SQLite data files of the data folder: the one place that opens them,
// their connections and standing queries.
class SqliteStore : public Store {
    Q_OBJECT
public:
    // Opens the connections and the queries marked open. Throws DataFileError or DbError.
    explicit SqliteStore(QObject* parent = nullptr);
    ~SqliteStore() override;

    static inline const QString conn_qx_m = QStringLiteral("conn_qx_m");
    static inline const QString conn_qx_f = QStringLiteral("conn_qx_f");
    static inline const QString conn_qx_u = QStringLiteral("conn_qx_u");
    // The pick-list file is also attached to conn_qx_m under this name, so that a record and its
    // pick-list items are written in one transaction across both files.
    static inline const QString pickSchema = QStringLiteral("pick");

    // The statement that lists the records of one book, newest first; the id is its one parameter.
    static QString ledgerStatement();

    StandingQuery* Query_qx_ab = nullptr;
    StandingQuery* check_data = nullptr;
    StandingQuery* check_f_data = nullptr;

    // ---- Detail lines, summaries and statistics (detailstore.cpp) ----
    QVector<Detail> details(const QString& recordId) const override;
    WriteResult addDetail(const QString& recordId, const DetailDraft& line) override;
    WriteResult updateDetail(const QString& detailId, const DetailDraft& line) override;
    WriteResult deleteDetail(const QString& detailId) override;
    DetailTotal detailTotal(const QString& recordId) const override;

    bool bookHasRecords(const QString& bookId) const override;
    bool anyRecords() const override;
    // ---- end of detail lines, summaries and statistics ----

    // One-time schema upgrade driven by "check.ini". True when it ran to the end.
    bool runSchemaUpgrade() override;

    // ---- Books, records, pick lists, password -------------------------------------------------
    // Each write is one transaction. After the commit the store brings its own standing queries
    // of what changed up to date (book list, current book row, pick lists, password row) and then
    // signals; views that hold their own queries or statements reload in their slots.

    // The current book row: the book flagged current, as read at the last openCurrentBook().
    StandingQuery* Query_zhangben = nullptr;
    static QString currentBookStatement();
    void openCurrentBook() override;
    QString currentBookId() const; // empty when no book is current
    QString currentBookName() const;

    QVector<Book> books() const override;
    Book currentBook() const override;
    // Signals booksChanged, currentBookChanged.
    WriteResult createBook(const QString& name, const QString& created, const QString& remark) override;
    // A refused switch changes no flag. Signals booksChanged, currentBookChanged.
    WriteResult switchBook(const QString& id) override;
    // Signals booksChanged; the current book renamed is read again, so its new name shows at once.
    WriteResult renameBook(const QString& id, const QString& name) override;
    WriteResult annotateBook(const QString& id, const QString& remark) override; // signals booksChanged
    // Signals booksChanged, and currentBookChanged when it was the current book.
    WriteResult removeBook(const QString& id) override;

    std::optional<Record> record(const QString& id) const override;
    BookTotals bookTotals(const QString& bookId) const override;
    // In one transaction across the main and the pick-list file. Signal recordsChanged and
    // pickListsChanged.
    WriteResult addRecord(const QString& bookId, const RecordDraft& draft) override;
    WriteResult updateRecord(const QString& recordId, const RecordDraft& draft) override;
    WriteResult deleteRecord(const QString& recordId) override; // signals recordsChanged
    // The ledger (ledgerlist.cpp): Query_qx_ab behind a record list; read again after a write.
    RecordListModel* ledger() const override;
    void listRecords(const QString& bookId) override;
    void searchRecords(const QString& bookId, const RecordSearch& search) override;

    // ---- Pick lists (picklists.cpp, recordoperations.cpp) ----
    PickItemList* pickItems(PickList list) const override;
    QStringList pickTexts(PickList list) const override;
    QStringList completePick(PickList list, const QString& typed, int limit) const override;
    void preparePickList(PickList list) const override;
    // Items by their key zid. Adding reads the list again; editing and deleting change the
    // loaded rows in place.
    WriteResult addPickItem(PickList list, const QString& text) override;
    WriteResult editPickItem(PickList list, const QString& key, const QString& text) override;
    WriteResult deletePickItem(PickList list, const QString& key) override;
    // Reads the list again (another program wrote the file); signals pickListsChanged.
    void readPickListAgain(PickList list);
    // ---- end of pick lists ----

    // The start-up password, read from its row whenever asked: another program may have changed it.
    bool passwordIsOn() const override;    // the switch ub2 is "1"
    bool passwordInForce() const override; // ub4
    bool passwordIsOff() const override;   // ub2 is "0"
    bool passwordCheckable() const override;
    bool verifyPassword(const QString& typed) const override;
    // Switches the password on with this password. Signals passwordChanged.
    WriteResult setPassword(const QString& typed) override;
    // Keeps the stored hash, no longer in force; signals passwordChanged.
    WriteResult switchPasswordOff() override;
    // ---- end of books, records, pick lists, password ------------------------------------------

public:
    // ---- Summaries and statistics (summaries.cpp) ----
    CategoryRecordList* categoryList(QObject* parent) const override;
    CategoryTotals categoryTotals(const QString& bookId, const QString& category) const override;
    Statistics statistics() const override;
    // ---- end of summaries and statistics ----

    // ---- Receivables ledger, settling and period reports ----
    receivables::Ledger receivablesLedger(const receivables::Scope& scope, bool everyCounterparty,
                                          const QDate& asOf) const override;
    QVector<receivables::OpenRecord> openRecords(const receivables::Scope& scope,
                                                 const QString& counterparty) const override;
    periodreport::Report periodReport(const receivables::Scope& scope, std::optional<int> year) const override;
    QVector<int> reportYears(const receivables::Scope& scope) const override;
    // receivables::settle; then recordsChanged() and detailsChanged().
    QVector<receivables::Application> settle(const receivables::SettleRequest& request) override;
    // ---- end of receivables ----

    // ---- Statements (csvimportwrite.cpp) ----
    csvimport::RecordKeys recordKeys(const QString& bookId) const override;
    csvimport::RecordKeys importedTrades(const QString& bookId) const override;
    QVector<csvimport::SummaryRule> summaryRules() const override;
    WriteResult saveSummaryRule(const csvimport::SummaryRule& rule) override;
    WriteResult deleteSummaryRule(const QString& words) override;
    bool importRecords(const QString& bookId, const csvimport::Checked& checked,
                       const QVector<const csvimport::CheckedLine*>& lines,
                       const ImportProgress& progress = {}) override;
    bool importRecords(const QString& bookId, const QVector<csvimport::Record>& records,
                       const ImportProgress& progress = {}) override;
    // ---- end of statements ----

    // After records were written (a save, an import): the pick lists are read again, then
    // recordsChanged and pickListsChanged. An empty book or ids: which are not known.
    void recordWritten(const QString& bookId = {}, const QStringList& ids = {});

private:
    RecordListModel* ledger_ = nullptr;
    StandingQuery* Query_qx_a1 = nullptr;
    StandingQuery* Query_qx_a2 = nullptr;
    mutable SqlitePickItemList* summaryItems_ = nullptr;
    mutable SqlitePickItemList* counterpartyItems_ = nullptr;
    StandingQuery* pickList(PickList list) const;
    friend class SqlitePickItemList;
    void rewritePickItem(PickList list, const QString& key, const QString& text);
    void removePickItem(PickList list, const QString& key);
    void setUpLedger();
    void openLedger(const QString& sql, const QVariantList& params);
    static sqlite3* handleOf(const QString& connection);
    // The writes behind the results; they throw what the results then say.
    void writeNewBook(const QString& name, const QString& created, const QString& remark);
    void writeSwitch(const QString& id);
    void writeRemoval(const QString& id);
    QString writeRecord(const QString& bookId, const RecordDraft& draft); // the new record's id
    void rewriteRecord(const QString& recordId, const RecordDraft& draft);
    void booksWritten(bool currentChanged);
    static void onFile(const QString& file, const std::function<void()>& step);
    void openConnection(const QString& name, const QString& file);
};
