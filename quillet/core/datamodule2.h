#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class StandingQuery;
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

signals:
    // What changed after a store operation committed; views reload in their slots.
    void currentBookChanged();
    void recordsChanged();
    void pickListsChanged();
    void detailsChanged();
    void passwordChanged();

private:
    static void onFile(const QString& file, const std::function<void()>& step);
    void openConnection(const QString& name, const QString& file);
};
