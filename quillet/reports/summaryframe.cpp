/*
 * Implements the shared income and expense summary frame: a banner, a toolbar, and a grid over one
 * category's record list from the store. The constructor builds the widgets without data. bindData
 * must follow: it creates the list, attaches it and sets the column widths. showSummary or the
 * refresh button then loads the list. Title clicks or Space sort by one column, flipping direction
 * on each sort and marking only that title with an arrow. Printing reads the category's rows
 * afresh into a report with its totals. Exporting writes the grid's rows in their shown order with
 * the category's totals.
 */
#include "quillet/reports/summaryframe.h"

#include "quillet/core/money.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/store.h"
#include "quillet/exchange/exportaction.h"
#include "quillet/printing/report.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/framechrome.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// These five fields come first in every frame; fields() appends the Design's three amount fields,
// giving eight columns.
const QVector<RecordField>& leadingFields()
{
    static const QVector<RecordField> f = {RecordField::Id, RecordField::Category, RecordField::Date,
                                           RecordField::Summary, RecordField::Counterparty};
    return f;
}

// The columns as the report layouts name them: the leading fields, then the category's own
// total, settled and outstanding amounts.
const QStringList& printedFields()
{
    static const QStringList f = {QStringLiteral("id"),      QStringLiteral("category"),     QStringLiteral("date"),
                                  QStringLiteral("summary"), QStringLiteral("counterparty"), QStringLiteral("total"),
                                  QStringLiteral("settled"), QStringLiteral("outstanding")};
    return f;
}

// One kind per column of fields(), matched by position: index 0 (the id) is a number, index 2 a
// date, and indexes 5 to 7 are amounts.
const QVector<ExportColumn::Kind>& exportKinds()
{
    using K = ExportColumn::Kind;
    static const QVector<K> k = {K::Number, K::Text, K::Date, K::Text, K::Text, K::Amount, K::Amount, K::Amount};
    return k;
}

const QStringList& leadingTitles()
{
    static const QStringList t = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("日期"),
                                  QStringLiteral("摘要"), QStringLiteral("单位名称")};
    return t;
}

// Widths of the five leading columns. bindData places the Design's amount widths after them, at
// columns 5, 6 and 7.
constexpr int kLeadingWidths[] = {50, 50, 75, 140, 200};

QIcon summaryIcon(const char* name)
{
    return QIcon(QStringLiteral(":/summaries/summary_icons/%1.svg").arg(QString::fromLatin1(name)));
}

} // namespace

// Q_INIT_RESOURCE is called from a plain static function outside any namespace; the constructor
// calls it before any toolbar icon is loaded.
static void initSummaryResources()
{
    Q_INIT_RESOURCE(summaries);
}

SummaryFrame::SummaryFrame(Design design, QWidget* parent) : QFrame(parent), design_(std::move(design))
{
    initSummaryResources();
    setObjectName(design_.objectName);
    // titles_ starts plain, and showTitles keeps it in step with the list's columns.
    titles_ = plainTitles();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());
    layout->addWidget(buildToolbar());

    grid_ = new DbGrid(this);
    grid_->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    grid_->setAccessibleName(design_.banner);
    grid_->setAccessibleDescription(QStringLiteral("空格键按当前列排序"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The selected row stays visible when the grid does not have the focus.
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    grid_->setPalette(pal);
    // The filter turns Space in the grid into a sort; see eventFilter.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);

    // A mouse click on a title takes the same path as Space.
    onSignal(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
             [this](int column) { onTitleClicked(column); });
}

QWidget* SummaryFrame::buildBanner()
{
    return framechrome::banner(this, design_.banner, QStringLiteral("永久免费的管理软件"));
}

QWidget* SummaryFrame::buildToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFixedHeight(33);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    // Each button is named, captioned, given an icon and wired here; the button is returned so a
    // caller can add a shortcut or a tooltip.
    auto add = [&](const char* name, const char* caption, const char* icon, auto handler) {
        QToolButton* b = framechrome::toolButton(bar, name, QString::fromUtf8(caption), summaryIcon(icon));
        onSignal(b, &QToolButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    // Keys press the buttons (only the shown frame's); F1 is the navigation bar's 帮 助.
    shortcutkeys::bind(add("bsSkinSpeedButton4", "刷新", "shuaxin", [this] { onRefresh(); }), {Qt::Key_F5});
    shortcutkeys::bind(add("bsSkinSpeedButton9", "打 印", "dayin", [this] { onPrint(); }), {Qt::CTRL | Qt::Key_P});
    add("btnExport", "导 出", "daochu", [this] {
        onExport();
    })->setToolTip(QStringLiteral("把列表中的记录按当前的排序导出为 Excel 或 CSV 文件"));
    QToolButton* help = add("bsSkinSpeedButton8", "帮 助", "bangzhu", [this] { onHelp(); });
    // The tooltip only names F1; no key is bound here.
    help->setToolTip(shortcutkeys::tooltip(help->text(), {Qt::Key_F1}));
    row->addStretch(1);
    return bar;
}

void SummaryFrame::bindData(Store* store)
{
    store_ = store;
    // The frame's own list; it is read when the frame is first shown.
    list_ = store->categoryList(this);
    list_->setColumns(fields(), titles_);
    grid_->setModel(list_);
    // Widths apply by position. For the income Design, columns 0 to 4 get 50, 50, 75, 140, 200 and
    // columns 5 to 7 get 65, 65, 63.
    for (int i = 0; i < int(std::size(kLeadingWidths)); ++i)
        grid_->setColumnWidth(i, kLeadingWidths[i]);
    for (int i = 0; i < design_.amountWidths.size(); ++i)
        grid_->setColumnWidth(int(std::size(kLeadingWidths)) + i, design_.amountWidths[i]);
    // The selection model exists only after setModel. Each valid current cell's column is
    // remembered so that loadList can keep it after a reload.
    onSignal(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            column_ = current.column();
    });
}

QVector<RecordField> SummaryFrame::fields() const
{
    return leadingFields() + design_.amountFields;
}

QStringList SummaryFrame::plainTitles() const
{
    return leadingTitles() + design_.amountTitles;
}

QString SummaryFrame::currentBookId() const
{
    // Before bindData store_ is null, and both the id and the name come back empty.
    return store_ ? store_->currentBook().id : QString();
}

QString SummaryFrame::currentBookName() const
{
    return store_ ? store_->currentBook().name : QString();
}

void SummaryFrame::loadList()
{
    // Reloaded rows are in the store's order again: no title claims a sort.
    showTitles(plainTitles());
    list_->load(currentBookId(), design_.category);
    // The first record is current, in the column of the last current cell.
    if (list_->rowCount() > 0)
        grid_->selectionModel()->setCurrentIndex(list_->index(0, column_),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SummaryFrame::resetTitles()
{
    showTitles(plainTitles());
}

void SummaryFrame::showTitles(const QStringList& titles)
{
    titles_ = titles;
    list_->setColumns(fields(), titles_);
}

void SummaryFrame::showSummary()
{
    // The signal goes out before the list is read.
    emit showRequested();
    loadList();
    resetTitles();
}

void SummaryFrame::onRefresh()
{
    loadList();
}

void SummaryFrame::onTitleClicked(int column)
{
    // Does nothing before the first load or for a column outside the eight fields.
    if (!list_->isLoaded() || column < 0 || column >= fields().size())
        return;
    // One flag serves every column, and it flips after every sort. So sorting by date gives
    // ascending, and then sorting by summary gives descending, even though it is another column.
    const bool ascending = ascendingNext_;
    list_->sortByField(fields()[column], ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Only the sorted column shows an arrow: an arrow left on another title would claim an order
    // the rows do not have.
    QStringList titles = plainTitles();
    // For example, an ascending sort on column 2 shows "日期 ∧"; every other title stays plain.
    titles[column] = QString(ascending ? QStringLiteral("%1 ∧") : QStringLiteral("%1 ∨")).arg(titles[column]);
    showTitles(titles);
    ascendingNext_ = !ascending;
}

void SummaryFrame::onPrint()
{
    const QString bookId = currentBookId();
    // A book without records shows a message and prints nothing.
    if (!store_->bookHasRecords(bookId)) {
        messages::information(messages::noRecordsText());
        return;
    }
    // Totals first: an amount that is not a number stops the print before anything is read.
    const CategoryTotals totals = store_->categoryTotals(bookId, design_.category);
    // The report prints the rows this frame lists, read again newest first whatever order the
    // grid shows.
    const std::unique_ptr<CategoryRecordList> printed(store_->categoryList(nullptr));
    printed->load(bookId, design_.category);
    QVector<QStringList> rows;
    rows.reserve(printed->rowCount());
    // Each row's texts come in fields() order, which printedFields names by position.
    printed->forEachRow(fields(), [&rows](int, const QStringList& texts) {
        rows << texts;
        return true;
    });

    // zbm gets the book name plus the Design's suffix. Each total parameter the Design names gets
    // the matching formatted sum, in the order total, settled, outstanding.
    report::Report r(design_.layout);
    r.setParameter(QStringLiteral("zbm"), currentBookName() + design_.titleSuffix);
    const QString sums[] = {totals.total, totals.settled, totals.outstanding};
    // i < 3 keeps the loop inside sums even if a Design lists more than three parameters.
    for (int i = 0; i < design_.totalParameters.size() && i < 3; ++i)
        r.setParameter(design_.totalParameters[i], shownAmount(sums[i], Money::Shown::Currency));
    r.execute(printedFields(), rows);
}

void SummaryFrame::onExport()
{
    // Nothing is exported before the first load or when the category has no rows.
    if (!list_->isLoaded() || list_->rowCount() == 0) {
        messages::information(messages::noRecordsText());
        return;
    }
    ExportTable table;
    table.title = design_.banner;
    const QStringList titles = plainTitles();
    // value(i) gives a default kind for any title past the eighth.
    for (int i = 0; i < titles.size(); ++i)
        table.columns << ExportColumn{titles[i], exportKinds().value(i)};
    // The rows in the grid's order, read as they are written.
    CategoryRecordList* list = list_;
    // The cells are read through the model's EditRole when the export runs, so the grid's current
    // sort order becomes the export's order.
    table.setRowSource(list->rowCount(),
                       [list](int row, int column) { return list->index(row, column).data(Qt::EditRole).toString(); });
    // The three totals of this category, in the line the ledger shows them in.
    const CategoryTotals t = store_->categoryTotals(currentBookId(), design_.category);
    const bool income = design_.category == kIncomeCategory;
    const QStringList totals = {t.total, t.settled, t.outstanding};
    const QStringList none(totals.size(), QString());
    // sixTotals takes six values, income first and then expense. The frame's three values fill its
    // own half and the other half stays empty, and index 0 is taken for income, 1 for expense. For
    // example, an expense frame passes none + {total, settled, outstanding}, which fills places 3
    // to 5.
    table.totals = {ExportTable::sixTotals(income ? totals + none : none + totals)[income ? 0 : 1]};
    exchange::exportTable(this, table, currentBookName() + QLatin1Char(' ') + design_.banner);
}

void SummaryFrame::onHelp()
{
    emit helpRequested();
}

bool SummaryFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        // The keyboard's title click: Space sorts by the column of the current cell.
        if (watched == grid_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only plain Space sorts; Space with any modifier passes on to the grid.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                const QModelIndex current = grid_->currentIndex();
                if (current.isValid())
                    onTitleClicked(current.column());
                // Plain Space is consumed even when there is no current cell, so the grid never
                // handles it.
                return true;
            }
        }
        return QFrame::eventFilter(watched, event);
    });
}
