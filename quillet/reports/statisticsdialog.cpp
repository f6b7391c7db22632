/*
 * Shows the number of books and six totals over every book in a fixed-size dialog, and exports
 * them as one spreadsheet row. The constructor only lays out the labels. showEvent calls
 * readFigures on each show, which asks the store for its statistics, keeps the exact figures in
 * figures_, and puts formatted amounts and spoken names on the labels. onExport writes figures_ as
 * the last show read them.
 */
#include "quillet/reports/statisticsdialog.h"

#include "quillet/common/handler.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/money.h"
#include "quillet/core/store.h"
#include "quillet/exchange/exportaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QFont songFont()
{
    QFont f(QStringLiteral("SimSun"));
    // Two families are listed, so the Chinese captions can fall back to the second when the first
    // is not installed.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    return f;
}

// The name becomes the label's object name, by which each figure label can be found.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #138a13;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus); // a keyboard user can reach and read every figure
    return label;
}

} // namespace

StatisticsDialog::StatisticsDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("zongtongji"));
    setWindowTitle(QStringLiteral("汇总统计"));
    setFixedSize(300, 298);
    setStyleSheet(QStringLiteral("#zongtongji { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #eaf2fc, stop:1 #ffffff); }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);

    auto* header = new QHBoxLayout;
    header->setSpacing(2);
    QFont headerFont = songFont();
    headerFont.setBold(true);
    auto* before = new QLabel(QStringLiteral("您共有"), this);
    before->setFont(headerFont);
    before->setStyleSheet(QStringLiteral("color: navy;"));
    bookCount_ = valueLabel(this, "Query_zhangbenshu");
    auto* after = new QLabel(QStringLiteral("个账本，以下是总计数据:"), this);
    after->setFont(headerFont);
    after->setStyleSheet(QStringLiteral("color: navy;"));
    header->addWidget(before);
    header->addWidget(bookCount_);
    header->addWidget(after);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addSpacing(14);

    // captions and names pair by index, and their order must match figures_ after the count,
    // because readFigures fills totals_[i] from figures_[i + 1].
    static const char* const captions[6] = {
        "收入总计:", "已收总计:", "应收总计:", "支出总计:", "已付总计:", "应付总计:"};
    static const char* const names[6] = {"Query_zongshouru", "Query_zongyishou", "Query_zongyingshou",
                                         "Query_zongzhichu", "Query_zongyifu",   "Query_zongyingfu"};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    for (int i = 0; i < 6; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), this);
        caption->setFont(songFont());
        totals_[i] = valueLabel(this, names[i]);
        totals_[i]->setFixedWidth(210);
        // The buddy ties each caption to its figure label.
        caption->setBuddy(totals_[i]);
        const int row = i < 3 ? i : i + 1; // the larger gap before the expense rows
        grid->addWidget(caption, row, 0);
        grid->addWidget(totals_[i], row, 1);
    }
    // Row 3 is left empty as the gap: income takes rows 0 to 2 and expense rows 4 to 6, so i = 3
    // lands in row 4.
    grid->setRowMinimumHeight(3, 10);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* exportButton = new QPushButton(QStringLiteral("导 出"), this);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setAccessibleName(QStringLiteral("导出"));
    exportButton->setToolTip(QStringLiteral("把账本数和六项总计导出为 Excel 或 CSV 文件"));
    exportButton->setAutoDefault(false);
    onSignal(exportButton, &QPushButton::clicked, this, &StatisticsDialog::onExport);
    buttons->addWidget(exportButton);
    layout->addLayout(buttons);
}

void StatisticsDialog::onExport()
{
    ExportTable table;
    table.title = windowTitle();
    // The count column comes first, then one amount column per total, in the same order as
    // figures().
    table.columns = {{QStringLiteral("账本数"), ExportColumn::Kind::Number}};
    static const char* const titles[6] = {"收入总计", "已收总计", "应收总计", "支出总计", "已付总计", "应付总计"};
    for (const char* t : titles)
        table.columns << ExportColumn{QString::fromUtf8(t), ExportColumn::Kind::Amount};
    // A single row: the exact values from the last read, not the two-decimal text on the labels.
    table.setRows({figures()});
    exchange::exportTable(this, table, windowTitle());
}

void StatisticsDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        QDialog::showEvent(event);
        // The read happens on every show, so a reopened dialog shows the figures as they are at
        // that moment.
        readFigures();
    });
}

void StatisticsDialog::readFigures()
{
    const Statistics s = store_->statistics();
    const BookTotals& t = s.totals;
    // Seven entries: the count first, then the six totals. value() past the end gives an empty
    // string instead of failing.
    figures_ = QStringList{QString::number(s.books), t.incomeTotal, t.received, t.receivable,
                           t.expenseTotal,           t.paid,        t.payable};
    const QString count = figures_.value(0);
    bookCount_->setText(count);
    bookCount_->setAccessibleName(QStringLiteral("账本数 ") + count);
    static const char* const spoken[6] = {"收入总计", "已收总计", "应收总计", "支出总计", "已付总计", "应付总计"};
    for (int i = 0; i < 6; ++i) {
        // figures_ keeps the exact text; only the label gets the currency-formatted amount, and
        // its accessible name reads the caption followed by that amount.
        const QString value = shownAmount(figures_.value(i + 1), Money::Shown::Currency);
        totals_[i]->setText(value);
        totals_[i]->setAccessibleName(QString::fromUtf8(spoken[i]) + QLatin1Char(' ') + value);
    }
}
