#pragma once

#include "quillet/core/importtypes.h"
#include "quillet/core/periodreport.h"
#include "quillet/core/receivables.h"
#include "quillet/core/records.h"
#include "quillet/core/summaries.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <string_view>

// A read-only list of records for a grid: rows in the order the store listed or the user sorted
// them, columns chosen by the view. Rows are read as they are looked at, so a list of a million
// records opens at once. The store owns it and fills it again after a write (a model reset; a
// sort moves the rows as a layout change, so a view keeps its current record).
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The fields shown, one per column, with their titles; no title shows a sort arrow.
    virtual void setColumns(const QVector<RecordField>& fields, const QStringList& titles) = 0;
    virtual QVector<RecordField> columns() const = 0;

    virtual Record recordAt(int row) const = 0; // an empty record outside the rows
    virtual QString idAt(int row) const = 0;
    virtual int rowOf(const QString& recordId) const = 0; // -1 when not listed
    // One field of a row as stored (amounts as the files keep them); empty outside the rows.
    virtual QString text(int row, RecordField field) const;
    // Whether rows were read (false before the first listing or after a failed one).
    virtual bool isListed() const { return true; }

    // Sorts the listed rows by one field: amounts and ids by value, texts in Chinese order
    // (pinyin; Latin letters without regard to case). Nothing when nothing is listed.
    virtual void sortByField(RecordField field, Qt::SortOrder order) = 0;

    // Visits the listed rows in order with the texts of the given fields; the visitor returns
    // false to stop, and so does this. For printing and export of large lists.
    using RowVisitor = std::function<bool(int row, const QStringList& texts)>;
    virtual bool forEachRow(const QVector<RecordField>& fields, const RowVisitor& visit) const = 0;
    // The same with the texts as UTF-8 (empty for none), one per field: an export of many rows
    // writes them without a string a cell.
    using Utf8RowVisitor = std::function<bool(int row, const std::string_view* cells)>;
    virtual bool forEachRowUtf8(const QVector<RecordField>& fields, const Utf8RowVisitor& visit) const;
};

// The records of one book whose category contains a text, newest first, as read when loaded:
// the rows stay (sorted as the user sorts them) until loaded again.
class CategoryRecordList : public RecordListModel {
    Q_OBJECT
public:
    using RecordListModel::RecordListModel;

    // Reads the rows; a failed read leaves the list empty and not loaded, and throws.
    virtual void load(const QString& bookId, const QString& category) = 0;
    virtual bool isLoaded() const = 0;
};
// The record field a print layout names by its stored name ("bid", "b1" ... "b10"); none for
// another name.
std::optional<RecordField> recordFieldNamed(const QString& name);
// Whether the field holds an amount.
bool isAmountField(RecordField field);

// One pick list for a grid: its items newest first (the newest row of a text is its latest use),
// read as they are looked at, so a list of a hundred thousand items opens at once. The store owns
// it and keeps it up to date: read again after a record is saved or an item added (a model
// reset), an edited item's rows changed in place, a deleted item's rows removed one by one.
class PickItemList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    virtual QString textAt(int row) const = 0; // empty outside the rows
    virtual QString keyAt(int row) const = 0;
    virtual int rowOfKey(const QString& key) const = 0; // -1 when not listed
    // The rows whose item matches what was typed (a substring, pinyin initials or pinyin; all rows
    // for an empty text), ascending; with oncePerText only the first row of each text.
    virtual QVector<int> matchingRows(const QString& typed, bool oncePerText) const = 0;
};

// The books, their records, details, pick lists and the start-up password, in the terms of the
// domain. Reads return values or a read-only list; writes check what they are given, run in one
// transaction and say what they did. Nothing outside a store knows a table, a column, a cursor or
// a connection. After a write commits, the signals say what changed.
class Store : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Store() override = default;

    // ---- The store itself ---------------------------------------------------------------------
    // The one-time upgrade of older data a settings file asks for; true when it ran to the end
    // (the main window says so for a while).
    virtual bool runSchemaUpgrade() = 0;

    // ---- Books --------------------------------------------------------------------------------
    virtual QVector<Book> books() const = 0; // newest first
    virtual Book currentBook() const = 0;    // an empty id when no book is current
    // Reads again which book is flagged current, as another program may have changed it.
    virtual void openCurrentBook() = 0;
    // A new book becomes the only current book.
    virtual WriteResult createBook(const QString& name, const QString& created, const QString& remark) = 0;
    // The book becomes the only current one; a book removed meanwhile is refused.
    virtual WriteResult switchBook(const QString& id) = 0;
    virtual WriteResult renameBook(const QString& id, const QString& name) = 0;
    virtual WriteResult annotateBook(const QString& id, const QString& remark) = 0;
    // Removes the book and its records; the default book is refused. A removed current book
    // leaves the default book current.
    virtual WriteResult removeBook(const QString& id) = 0;
    virtual bool bookHasRecords(const QString& bookId) const = 0;
    virtual bool anyRecords() const = 0;

    // ---- Records ------------------------------------------------------------------------------
    virtual std::optional<Record> record(const QString& id) const = 0;
    virtual BookTotals bookTotals(const QString& bookId) const = 0;
    // The record, with its summary and counterparty filed in the pick lists, in one transaction.
    virtual WriteResult addRecord(const QString& bookId, const RecordDraft& draft) = 0;
    // Rewrites the amounts of the record's own category, its date, summary and counterparty.
    virtual WriteResult updateRecord(const QString& id, const RecordDraft& draft) = 0;
    virtual WriteResult deleteRecord(const QString& id) = 0;
    // The records the ledger lists, read again after every write of their book.
    virtual RecordListModel* ledger() const = 0;
    // The ledger lists the book's records, newest first.
    virtual void listRecords(const QString& bookId) = 0;
    // The ledger lists the book's records that match, newest first.
    virtual void searchRecords(const QString& bookId, const RecordSearch& search) = 0;

    // ---- Detail lines -------------------------------------------------------------------------
    virtual QVector<Detail> details(const QString& recordId) const = 0; // newest first
    // Each signals detailsChanged with the record.
    virtual WriteResult addDetail(const QString& recordId, const DetailDraft& line) = 0;
    virtual WriteResult updateDetail(const QString& detailId, const DetailDraft& line) = 0;
    virtual WriteResult deleteDetail(const QString& detailId) = 0;
    // The exact sum of the amounts of a record's detail lines (blank amounts count as nothing);
    // no sum and the line named in `problem` when an amount is no number or the sum too large.
    struct DetailTotal {
        std::optional<Money> sum;
        QString problem;
    };
    virtual DetailTotal detailTotal(const QString& recordId) const = 0;

    // ---- Pick lists ---------------------------------------------------------------------------
    // The list for a grid; the store owns it.
    virtual PickItemList* pickItems(PickList list) const = 0;
    // Each text of the list once, empty ones left out, most recently used first.
    virtual QStringList pickTexts(PickList list) const = 0;
    // Distinct items matching what was typed (the whole text, pinyin initials or pinyin equal to
    // it first, then those beginning with it, then those holding it), at most limit of them, most
    // recently used first within each; nothing for an empty text.
    virtual QStringList completePick(PickList list, const QString& typed, int limit) const = 0;
    // Starts reading what completing needs while the program is idle, so the first keystroke
    // finds it read.
    virtual void preparePickList(PickList list) const = 0;
    // Adding files the text on top of the list (a text it holds already moves there); editing
    // gives every row of the item's text the new text, deleting removes them all, so the item
    // shows once or leaves. An unknown key changes nothing. Each signals pickListsChanged.
    virtual WriteResult addPickItem(PickList list, const QString& text) = 0;
    virtual WriteResult editPickItem(PickList list, const QString& key, const QString& text) = 0;
    virtual WriteResult deletePickItem(PickList list, const QString& key) = 0;

    // ---- Summaries and statistics -------------------------------------------------------------
    // A list of its own for a summary window, empty until loaded; the caller owns it.
    virtual CategoryRecordList* categoryList(QObject* parent) const = 0;
    // The category's own three amounts summed over the book's records of that category (收入 or
    // 支出; another text is refused). Throws when an amount is no number.
    virtual CategoryTotals categoryTotals(const QString& bookId, const QString& category) const = 0;
    virtual Statistics statistics() const = 0;

    // ---- Receivables, settling and period reports ---------------------------------------------
    virtual receivables::Ledger receivablesLedger(const receivables::Scope& scope, bool everyCounterparty,
                                                  const QDate& asOf) const = 0;
    virtual QVector<receivables::OpenRecord> openRecords(const receivables::Scope& scope,
                                                         const QString& counterparty) const = 0;
    virtual periodreport::Report periodReport(const receivables::Scope& scope, std::optional<int> year) const = 0;
    virtual QVector<int> reportYears(const receivables::Scope& scope) const = 0;
    // 收款 / 付款 in one transaction.
    virtual QVector<receivables::Application> settle(const receivables::SettleRequest& request) = 0;

    // ---- The start-up password ----------------------------------------------------------------
    virtual bool passwordIsOn() const = 0;
    virtual bool passwordInForce() const = 0; // a password was set, so changing it asks for the old one
    // Clearly switched off: only this starts the program unlocked; a damaged or missing switch
    // is neither on nor off.
    virtual bool passwordIsOff() const = 0;
    // The stored password is one this program set, so a typed one can be checked against it.
    virtual bool passwordCheckable() const = 0;
    virtual bool verifyPassword(const QString& typed) const = 0;
    virtual WriteResult setPassword(const QString& typed) = 0;
    virtual WriteResult switchPasswordOff() = 0;

    // ---- Statements ---------------------------------------------------------------------------
    // The book's records as keys (csvimport::recordKey), to mark the lines of a file it holds.
    virtual csvimport::RecordKeys recordKeys(const QString& bookId) const = 0;
    // The trades of statements imported into the book whose records are still there: a deleted
    // record may be imported again.
    virtual csvimport::RecordKeys importedTrades(const QString& bookId) const = 0;
    // The rules the user made in earlier imports, oldest first; throws DbError when the file
    // cannot be read.
    virtual QVector<csvimport::SummaryRule> summaryRules() const = 0;
    // Replaces a rule with the same words.
    virtual WriteResult saveSummaryRule(const csvimport::SummaryRule& rule) = 0;
    virtual WriteResult deleteSummaryRule(const QString& words) = 0;
    // Writes the records into the book and appends their summaries and counterparties to the
    // pick lists, all in one transaction, telling progress(records written) now and then; then
    // signals recordsChanged and pickListsChanged. False when progress returned false; throws
    // DbError when the write fails (the caller words it with the engine's code). Either way
    // nothing is written.
    using ImportProgress = std::function<bool(int done)>;
    virtual bool importRecords(const QString& bookId, const csvimport::Checked& checked,
                               const QVector<const csvimport::CheckedLine*>& lines,
                               const ImportProgress& progress = {}) = 0;
    virtual bool importRecords(const QString& bookId, const QVector<csvimport::Record>& records,
                               const ImportProgress& progress = {}) = 0;

signals:
    void booksChanged();
    void currentBookChanged(const QString& bookId);
    // Records of this book were added, changed or removed; ids empty when many or unknown.
    void recordsChanged(const QString& bookId, const QStringList& ids);
    void detailsChanged(const QString& recordId);
    void pickListsChanged();
    void passwordChanged();
};
