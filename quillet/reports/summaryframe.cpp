#include "quillet/reports/summaryframe.h"

#include "quillet/core/money.h"

#include "quillet/books/tfr_zhangben.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/querymodel.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/exchange/exportaction.h"
#include "quillet/reports/report.h"
#include "quillet/shell/handler.h"
#include "quillet/shell/messages.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/framechrome.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList& leadingFields()
{
    static const QStringList f = {QStringLiteral("bid"), QStringLiteral("b1"), QStringLiteral("b2"),
                                  QStringLiteral("b3"), QStringLiteral("b4")};
    return f;
}

const QStringList& leadingTitles()
{
    static const QStringList t = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("日期"),
                                  QStringLiteral("摘要"), QStringLiteral("单位名称")};
    return t;
}

constexpr int kLeadingWidths[] = {50, 50, 75, 140, 200};

QIcon summaryIcon(const char* name)
{
    return QIcon(QStringLiteral(":/summaries/summary_icons/%1.svg").arg(QString::fromLatin1(name)));
}

} // namespace

static void initSummaryResources()
{
    Q_INIT_RESOURCE(summaries);
}

SummaryFrame::SummaryFrame(Design design, TFr_zhangben* ledger, QWidget* parent)
    : QFrame(parent), CategoryText(design.category), design_(std::move(design)), ledger_(ledger)
{
    initSummaryResources();
    setObjectName(design_.objectName);
    // The frame's own static cursor; it opens when the frame is first shown.
    query_ = new StandingQuery(design_.queryName, SqliteStore::conn_qx_m, SqliteStore::categoryStatement(),
                               QStringLiteral("qx_ab"), QStringLiteral("bid"), this);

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
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);

    model_ = new QueryModel(query_, fields(), plainTitles(), this);
    grid_->setModel(model_);
    for (int i = 0; i < int(std::size(kLeadingWidths)); ++i)
        grid_->setColumnWidth(i, kLeadingWidths[i]);
    for (int i = 0; i < design_.amountWidths.size(); ++i)
        grid_->setColumnWidth(int(std::size(kLeadingWidths)) + i, design_.amountWidths[i]);

    onSignal(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
             [this](int column) { bsSkinDBGrid1TitleClick(column); });
    onSignal(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid())
            return;
        column_ = current.column();
        if (!syncing_)
            query_->setCurrentRow(current.row());
    });
    onSignal(query_, &StandingQuery::currentRowChanged, this, [this](int row) {
        syncing_ = true;
        if (row < 0)
            grid_->selectionModel()->clear();
        else
            // The current cell keeps its column, so Space sorts the same column again.
            grid_->selectionModel()->setCurrentIndex(model_->index(row, column_),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        syncing_ = false;
    });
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
    auto add = [&](const char* name, const char* caption, const char* icon, auto handler) {
        QToolButton* b = framechrome::toolButton(bar, name, QString::fromUtf8(caption), summaryIcon(icon));
        onSignal(b, &QToolButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    // Keys press the buttons (only the shown frame's); F1 is the navigation bar's 帮 助.
    shortcutkeys::bind(add("bsSkinSpeedButton4", "刷新", "shuaxin", [this] { bsSkinSpeedButton4Click(); }),
                       {Qt::Key_F5});
    shortcutkeys::bind(add("bsSkinSpeedButton9", "打 印", "dayin", [this] { bsSkinSpeedButton9Click(); }),
                       {Qt::CTRL | Qt::Key_P});
    add("btnExport", "导 出", "daochu", [this] {
        exportClick();
    })->setToolTip(QStringLiteral("把列表中的记录按当前的排序导出为 Excel 或 CSV 文件"));
    QToolButton* help = add("bsSkinSpeedButton8", "帮 助", "bangzhu", [this] { bsSkinSpeedButton8Click(); });
    help->setToolTip(shortcutkeys::tooltip(help->text(), {Qt::Key_F1}));
    row->addStretch(1);
    return bar;
}

void SummaryFrame::bindData(SqliteStore* data)
{
    data_ = data;
}

QStringList SummaryFrame::fields() const
{
    return leadingFields() + design_.amountFields;
}

QStringList SummaryFrame::plainTitles() const
{
    return leadingTitles() + design_.amountTitles;
}

QString SummaryFrame::currentBookId() const
{
    return ledger_->currentBookId();
}

QString SummaryFrame::currentBookName() const
{
    return ledger_->currentBookName();
}

void SummaryFrame::loadQuery()
{
    query_->close();
    query_->setStatement(SqliteStore::categoryStatement(), {CategoryText, currentBookId()});
    query_->open();
}

void SummaryFrame::resetTitles()
{
    const QStringList titles = plainTitles();
    for (int i = 0; i < titles.size(); ++i)
        model_->setTitle(i, titles[i]);
}

void SummaryFrame::showSummary()
{
    emit showRequested();
    loadQuery();
    resetTitles();
}

void SummaryFrame::bsSkinSpeedButton4Click()
{
    loadQuery();
}

void SummaryFrame::bsSkinDBGrid1TitleClick(int column)
{
    model_->titleClick(column, SortFlag);
}

void SummaryFrame::bsSkinSpeedButton9Click()
{
    const QString bookId = currentBookId();
    if (!data_->bookHasRecords(bookId)) {
        messages::information(TFr_zhangben::emptyListMessage());
        return;
    }
    // Totals first: an amount that is not a number stops the print before anything changed.
    const QStringList totals = data_->categoryTotals(CategoryText, bookId, design_.amountFields);
    // The report prints the shared record query, loaded with exactly the rows this frame lists,
    // newest first whatever order the grid shows.
    StandingQuery* shared = data_->Query_qx_ab;
    shared->close();
    shared->setStatement(SqliteStore::categoryStatement(), {CategoryText, bookId});
    shared->open();

    report::Report r(design_.layout);
    r.setParameter(QStringLiteral("zbm"), currentBookName() + design_.titleSuffix);
    for (int i = 0; i < design_.totalParameters.size(); ++i)
        r.setParameter(design_.totalParameters[i], shownAmount(totals.value(i), Money::Shown::Currency));
    r.execute(*shared);
}

void SummaryFrame::exportClick()
{
    if (!query_->isOpen() || query_->isEmpty()) {
        messages::information(TFr_zhangben::emptyListMessage());
        return;
    }
    ExportTable table;
    table.title = design_.banner;
    table.setRecordColumns(fields(), plainTitles());
    table.setRowsFrom(*query_, fields());
    // The three totals of this category, in the line the ledger shows them in.
    const QStringList totals = data_->categoryTotals(CategoryText, currentBookId(), design_.amountFields);
    const bool income = CategoryText == QStringLiteral("收入");
    const QStringList none(totals.size(), QString());
    table.totals = {ExportTable::sixTotals(income ? totals + none : none + totals)[income ? 0 : 1]};
    exchange::exportTable(this, table, currentBookName() + QLatin1Char(' ') + design_.banner);
}

void SummaryFrame::bsSkinSpeedButton8Click()
{
    emit helpRequested();
}

bool SummaryFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        // The keyboard's title click: Space sorts by the column of the current cell.
        if (watched == grid_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                const QModelIndex current = grid_->currentIndex();
                if (current.isValid())
                    bsSkinDBGrid1TitleClick(current.column());
                return true;
            }
        }
        return QFrame::eventFilter(watched, event);
    });
}
