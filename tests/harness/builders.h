#pragma once

#include "quillet/core/records.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Rows written straight into the open data files exactly as given, as another program or an older
// quillet may have left them: nothing is checked, completed or formatted, so a test can make the
// odd rows the store itself would refuse as easily as ordinary ones. They go through the open
// store's connections, which must exist. A field left unset is not written, so its column is NULL.
// Each returns the key of the row it wrote.

// A row of qx_aa, the books.
struct BookRow {
    QVariant id{}; // unset: the next number
    QVariant name{};
    QVariant created{};
    QVariant remark{};
    QVariant current{}; // "1" on the current book
};
QString addBook(const BookRow& row);

// A row of qx_ab, the records.
struct RecordRow {
    QVariant id{}; // unset: the next number
    QVariant book{};
    QVariant category{};
    QVariant date{};
    QVariant summary{};
    QVariant counterparty{};
    QVariant incomeTotal{};
    QVariant received{};
    QVariant receivable{};
    QVariant expenseTotal{};
    QVariant paid{};
    QVariant payable{};
};
QString addRecord(const RecordRow& row);
// A record of book with its amounts (total, settled, outstanding) in the income columns when the
// category is 收入 and in the expense columns otherwise, as quillet files them.
QString addRecord(const QString& book, const QString& category, const QString& date, const QString& summary,
                  const QString& counterparty, const QStringList& amounts);

// A row of qx_ua, the detail lines.
struct DetailRow {
    QVariant id{}; // unset: the next number
    QVariant kind{};
    QVariant date{};
    QVariant summary{};
    QVariant remark{};
    QVariant amount{};
    QVariant record{};
};
QString addDetail(const DetailRow& row);

QString addPickItem(PickList list, const QString& text);
