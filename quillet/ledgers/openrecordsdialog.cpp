/*
 * Shows one counterparty's open records in a read-only figure grid with a close button. The
 * heading counts the records, and each row turns a record's three amounts into exact texts that
 * the model formats only for display.
 */
#include "quillet/ledgers/openrecordsdialog.h"

#include "quillet/ledgers/figuretable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace receivables;

OpenRecordsDialog::OpenRecordsDialog(const QVector<OpenRecord>& records, const QString& counterparty, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("openRecords"));
    setWindowTitle(QStringLiteral("%1的未结记录").arg(counterparty));
    resize(760, 380);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        QStringLiteral("单位“%1”共有 %2 笔未结记录，最早的在前").arg(counterparty).arg(records.size()), this);
    heading->setAccessibleName(heading->text());
    layout->addWidget(heading);
    model_ = new FigureTable({QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("日期"),
                              QStringLiteral("摘要"), QStringLiteral("账本"), QStringLiteral("总额"),
                              QStringLiteral("已收/已付"), QStringLiteral("应收/应付")},
                             {FigureTable::Number, FigureTable::Text, FigureTable::Text, FigureTable::Text,
                              FigureTable::Text, FigureTable::Amount, FigureTable::Amount, FigureTable::Amount},
                             this);
    QVector<QStringList> rows;
    for (const OpenRecord& r : records)
        rows.append({r.bid, r.category, r.date, r.summary, r.bookName, r.amounts.total.toString(),
                     r.amounts.settled.toString(), r.amounts.outstanding.toString()});
    model_->setRows(rows);
    grid_ = makeFigureGrid(this, model_, QStringLiteral("openRecordsGrid"), windowTitle());
    // Disabled after makeFigureGrid has enabled it, so the rows keep the order in which they were
    // passed and no title click re-sorts them.
    grid_->setSortingEnabled(false); // oldest first, as they are settled
    // One width per column in title order; the loop takes its count from this array, so it must
    // hold as many entries as there are titles.
    const int widths[] = {50, 45, 85, 200, 100, 85, 85, 85};
    for (int i = 0; i < int(std::size(widths)); ++i)
        grid_->setColumnWidth(i, widths[i]);
    layout->addWidget(grid_, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("关 闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // index(0, 0) of an empty model is invalid, so a current row is set only when there are
    // records; the grid takes the focus either way.
    if (!rows.isEmpty())
        grid_->setCurrentIndex(model_->index(0, 0));
    grid_->setFocus();
}
