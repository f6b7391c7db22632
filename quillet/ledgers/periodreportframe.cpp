/*
 * Shows income and expense per period, either the months of one year or one period per year, as a
 * chart, a period table and two top-ten tables, and prints or exports them. reload refills the
 * year list, then fill asks the store for a report of the scope and year and keeps it in report_.
 * fill then fills the three models, writes the scope line and redraws the chart; choosing another
 * year runs only fill. Store changes reload at once while the frame is visible and otherwise mark
 * it stale for the next show. onPrint and onExport read report_ and the period table as last
 * filled.
 */
#include "quillet/ledgers/periodreportframe.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"
#include "quillet/ledgers/figuretable.h"
#include "quillet/ledgers/ledgerprint.h"
#include "quillet/widgets/foldingbar.h"
#include "quillet/widgets/framechrome.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace periodreport;

namespace {

// Its item carries year 0, which chosenYear turns into no year, so the store returns one period
// per year.
const QString kEveryYear = QStringLiteral("全部年份");

// The chart's scale only: the figures themselves are exact in the tables.
qreal approximate(const Money& m)
{
    // Goes through the money's text to a double; a text that does not parse becomes 0.
    return m.toString().toDouble();
}

QStringList rankedRow(const Ranked& r, int place)
{
    // place is the 1-based rank; an empty name shows as （空）, so no row has a blank name cell.
    return {QString::number(place), r.name.isEmpty() ? QStringLiteral("（空）") : r.name, r.income.toString(),
            r.expense.toString(), r.amount().toString()};
}

} // namespace

PeriodReportFrame::PeriodReportFrame(Context context, QWidget* parent)
    : FiguresFrame(std::move(context), QStringLiteral("Fr_shouzhi1"), QStringLiteral("收支报表"),
                   QStringLiteral("每月赚了多少，一目了然"), parent)
{
    addStandardTools([this] { onPrint(); }, [this] { onExport(); });
    QWidget* bar = toolBar();
    auto* yearLabel = new QLabel(QStringLiteral("年份(&Y):"), bar);
    year_ = new QComboBox(bar);
    year_->setObjectName(QStringLiteral("year"));
    year_->setAccessibleName(QStringLiteral("年份"));
    year_->setMinimumContentsLength(8);
    yearLabel->setBuddy(year_);
    toolBar()->addKept(yearLabel);
    toolBar()->addKept(year_);
    // Assigning allBooks_ makes scope(), scopeText() and the export name follow this switch, and
    // its toggles reload.
    allBooks_ = addSwitch("allBooks", QStringLiteral("全部账本(&B)"), QStringLiteral("全部账本"),
                          QStringLiteral("合计所有账本的记录，而不只是当前账本"));

    auto* body = new QGridLayout;
    body->setContentsMargins(4, 4, 4, 4);
    chartView_ = new QChartView(new QChart, this);
    chartView_->setObjectName(QStringLiteral("chart"));
    chartView_->setAccessibleName(QStringLiteral("收支图表"));
    chartView_->setAccessibleDescription(QStringLiteral("收入与支出的柱形，净额的折线；图中的数字见旁边的收支表格"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFocusPolicy(Qt::NoFocus);
    chartView_->chart()->setMargins(QMargins(2, 2, 2, 2));
    chartView_->chart()->legend()->setAlignment(Qt::AlignBottom);
    chartView_->setMinimumHeight(230);
    // Axis figures with thousands separators (25,000).
    chartView_->chart()->setLocalizeNumbers(true);
    chartView_->chart()->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // Each change of the plot area re-checks whether the period labels must stand upright.
    onSignal(chartView_->chart(), &QChart::plotAreaChanged, this, [this] { fitPeriodLabels(); });

    periods_ = new FigureTable({QStringLiteral("期间"), QStringLiteral("收入"), QStringLiteral("支出"),
                                QStringLiteral("净额"), QStringLiteral("已收"), QStringLiteral("已付")},
                               {FigureTable::Text, FigureTable::Amount, FigureTable::Amount, FigureTable::Amount,
                                FigureTable::Amount, FigureTable::Amount},
                               this);
    periodGrid_ = makeFigureGrid(this, periods_, QStringLiteral("periodGrid"), QStringLiteral("收支表格"));
    periodGrid_->setAccessibleDescription(QStringLiteral("每个期间的收入、支出、净额、已收、已付，最后一行为合计"));
    periodGrid_->setSortingEnabled(false); // in time order, as the chart
    const QStringList rankedTitles = {QStringLiteral("名次"), QStringLiteral("名称"), QStringLiteral("收入"),
                                      QStringLiteral("支出"), QStringLiteral("合计")};
    const QVector<FigureTable::Kind> rankedKinds = {FigureTable::Number, FigureTable::Text, FigureTable::Amount,
                                                    FigureTable::Amount, FigureTable::Amount};
    counterparties_ = new FigureTable(rankedTitles, rankedKinds, this);
    summaries_ = new FigureTable(rankedTitles, rankedKinds, this);
    counterpartyGrid_ =
        makeFigureGrid(this, counterparties_, QStringLiteral("counterpartyGrid"), QStringLiteral("金额最大的十个单位"));
    summaryGrid_ =
        makeFigureGrid(this, summaries_, QStringLiteral("summaryGrid"), QStringLiteral("金额最大的十个摘要"));
    // Each grid starts with 60 for the first column and 80 for the rest, and the ranked grids then
    // narrow the rank and widen the name. fitGrids later resizes to contents after each fill.
    for (QTableView* g : {periodGrid_, counterpartyGrid_, summaryGrid_})
        for (int c = 0; c < g->model()->columnCount(); ++c)
            g->setColumnWidth(c, c == 0 ? 60 : 80);
    counterpartyGrid_->setColumnWidth(0, 40);
    summaryGrid_->setColumnWidth(0, 40);
    counterpartyGrid_->setColumnWidth(1, 120);
    summaryGrid_->setColumnWidth(1, 120);

    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setStyleSheet(QStringLiteral("color: #123a75; font-weight: bold;"));
        return l;
    };
    body->addWidget(chartView_, 0, 0, 2, 1);
    // Where the received and paid columns put money settled after the record was entered: one
    // short line on the table's title row (a line of its own would take height from the chart on
    // a small screen), the whole rule in its tooltip.
    periodNote_ = new QLabel(QStringLiteral("注：已收、已付按收付日期计入月份"), this);
    periodNote_->setObjectName(QStringLiteral("periodNote"));
    periodNote_->setStyleSheet(QStringLiteral("color: #4a4a4a;"));
    periodNote_->setToolTip(
        QStringLiteral("经收款、付款收付的钱按收款、付款的日期计入，登记记录时已收、已付的按记录日期计入。"));
    periodNote_->setAccessibleName(periodNote_->text());
    periodNote_->setAccessibleDescription(periodNote_->toolTip());
    // Ignored horizontally, so a long note takes only the width left beside the caption and does
    // not widen the column.
    periodNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    periodNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(caption(QStringLiteral("收支表格(&T)"), periodGrid_));
    titleRow->addWidget(periodNote_, 1);
    body->addLayout(titleRow, 0, 1);
    body->addWidget(periodGrid_, 1, 1);
    body->addWidget(caption(QStringLiteral("金额最大的十个单位(&U)"), counterpartyGrid_), 2, 0);
    body->addWidget(caption(QStringLiteral("金额最大的十个摘要(&Z)"), summaryGrid_), 2, 1);
    body->addWidget(counterpartyGrid_, 3, 0);
    body->addWidget(summaryGrid_, 3, 1);
    body->setColumnStretch(0, 1);
    body->setColumnStretch(1, 1);
    // The chart spans rows 0 and 1 beside the table's title row and grid. Row 1 is stretched 3
    // against 2 for the ranked grids in row 3.
    body->setRowStretch(1, 3);
    body->setRowStretch(3, 2);
    FiguresFrame::body()->addLayout(body, 1);

    // 明细 can move a settle line to another day, or remove it.
    onSignal(context_.store, &Store::detailsChanged, this, [this] {
        if (!isVisible()) {
            stale_ = true;
            return;
        }
        reload();
    });
    // filling_ is set while fillYears rebuilds the list, so clearing and refilling the box does
    // not run fill for each intermediate index; reload runs fill once afterwards.
    onSignal(year_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            fill();
    });
}

QChart* PeriodReportFrame::chart() const
{
    return chartView_->chart();
}

std::optional<int> PeriodReportFrame::chosenYear() const
{
    bool ok = false;
    const int y = year_->currentData().toInt(&ok);
    // A year item gives its year. 全部年份 gives 0 and an empty box gives an invalid variant, and both
    // become nullopt.
    return ok && y > 0 ? std::optional<int>(y) : std::nullopt;
}

void PeriodReportFrame::fillYears()
{
    // The chosen year stays chosen; the first time it is this year (or the latest with records).
    const QVariant before = year_->count() > 0 ? year_->currentData() : QVariant(today().year());
    QVector<int> years = context_.store->reportYears(scope());
    // Today's year is always listed, even without records, and years run newest first. For
    // example, records in two earlier years give today's year, then those two, newest first, then
    // 全部年份.
    if (!years.contains(today().year()))
        years.append(today().year());
    std::sort(years.begin(), years.end(), std::greater<>());
    filling_ = true;
    year_->clear();
    for (int y : years)
        year_->addItem(QStringLiteral("%1年").arg(y), y);
    year_->addItem(kEveryYear, 0);
    const int at = year_->findData(before);
    // A year no longer listed, for example after the scope changed, falls back to index 0, the
    // newest year.
    year_->setCurrentIndex(at >= 0 ? at : 0);
    filling_ = false;
}

void PeriodReportFrame::reload()
{
    // fillYears reads scope(), so switching 全部账本 can change which years are offered before fill
    // runs.
    stale_ = false;
    fillYears();
    fill();
}

void PeriodReportFrame::fill()
{
    // Everything is emptied before the store is asked, so if periodReport throws, the grids and
    // report_ hold nothing rather than figures from the previous scope or year.
    report_ = {};
    periods_->setRows({});
    counterparties_->setRows({});
    summaries_->setRows({});
    report_ = context_.store->periodReport(scope(), chosenYear());
    // A report with a year has month periods labelled like 3月; a report without one has year
    // periods.
    const bool byMonth = report_.year.has_value();
    QVector<QStringList> rows;
    for (const Period& p : report_.periods) {
        const Figures& f = p.figures;
        rows.append({byMonth ? QStringLiteral("%1月").arg(p.number) : QStringLiteral("%1年").arg(p.number),
                     f.income.toString(), f.expense.toString(), f.net().toString(), f.received.toString(),
                     f.paid.toString()});
    }
    const Figures& t = report_.total;
    periods_->setRows(rows, {QStringLiteral("合计"), t.income.toString(), t.expense.toString(), t.net().toString(),
                             t.received.toString(), t.paid.toString()});
    QVector<QStringList> top;
    for (int i = 0; i < report_.topCounterparties.size(); ++i)
        top.append(rankedRow(report_.topCounterparties[i], i + 1));
    counterparties_->setRows(top);
    top.clear();
    for (int i = 0; i < report_.topSummaries.size(); ++i)
        top.append(rankedRow(report_.topSummaries[i], i + 1));
    summaries_->setRows(top);
    fitGrids();

    const QString where = scopeText();
    // The scope line shows totals in currency form, while the grids show grouped amounts.
    scopeLine_->setText(QStringLiteral("%1，%2：收入 %3，支出 %4，净额 %5")
                            .arg(where, year_->currentText(), t.income.shown(Money::Shown::Currency),
                                 t.expense.shown(Money::Shown::Currency), t.net().shown(Money::Shown::Currency)));
    scopeLine_->setAccessibleName(scopeLine_->text());
    drawChart();
}

void PeriodReportFrame::fitGrids()
{
    for (QTableView* g : {periodGrid_, counterpartyGrid_, summaryGrid_})
        g->resizeColumnsToContents();
    // The table shows all its rows where there is room (a year's months and the total; more years
    // scroll); on a narrow window its columns scroll sideways, the chart keeping its width.
    QTableView* g = periodGrid_;
    // At most 13 rows set the height, twelve months and the total; with more rows the table
    // scrolls. The horizontal scroll bar's height is included so that a sideways scroll bar does
    // not hide the last row.
    const int rows = std::min(g->model()->rowCount(), 13);
    g->setMinimumHeight(2 * g->frameWidth() + g->horizontalHeader()->sizeHint().height() +
                        rows * g->verticalHeader()->defaultSectionSize() +
                        g->horizontalScrollBar()->sizeHint().height());
}

void PeriodReportFrame::drawChart()
{
    QChart* c = chart();
    // Series and axes from the previous fill are removed first; otherwise each fill would add
    // another set beside the old ones.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);
    const bool byMonth = report_.year.has_value();
    c->setTitle(byMonth ? QStringLiteral("%1年每月收支").arg(*report_.year) : QStringLiteral("每年收支"));
    auto* income = new QBarSet(QStringLiteral("收入"));
    auto* expense = new QBarSet(QStringLiteral("支出"));
    income->setColor(QColor(0x2f, 0x9e, 0x44));
    expense->setColor(QColor(0xd9, 0x48, 0x3b));
    auto* net = new QLineSeries;
    net->setName(QStringLiteral("净额"));
    net->setColor(QColor(0x1f, 0x4e, 0x9c));
    QStringList categories;
    // low and high start at 0, so the scale includes zero even when every figure is positive.
    qreal low = 0, high = 0;
    for (int i = 0; i < report_.periods.size(); ++i) {
        const Figures& f = report_.periods[i].figures;
        const qreal in = approximate(f.income), out = approximate(f.expense), n = approximate(f.net());
        *income << in;
        *expense << out;
        // The line's x value is the period index, which lines up with bar category i once both
        // series use the category axis.
        net->append(i, n);
        low = std::min({low, in, out, n});
        high = std::max({high, in, out, n});
        categories << (byMonth ? QStringLiteral("%1月").arg(report_.periods[i].number)
                               : QString::number(report_.periods[i].number));
    }
    auto* bars = new QBarSeries;
    bars->append(income);
    bars->append(expense);
    c->addSeries(bars);
    c->addSeries(net);
    auto* x = new QBarCategoryAxis;
    x->setObjectName(QStringLiteral("periodAxis"));
    x->append(categories);
    auto* y = new QValueAxis;
    y->setObjectName(QStringLiteral("amountAxis"));
    const Scale scale = niceScale(low, high);
    y->setRange(scale.low, scale.high);
    y->setTickType(QValueAxis::TicksFixed);
    y->setTickCount(scale.ticks);
    y->setLabelFormat(QStringLiteral("%.0f"));
    // A single year is a single point: drawn as a dot, since a line needs two.
    net->setPointsVisible(report_.periods.size() < 2);
    net->setMarkerSize(8);
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(net)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // Wide enough that each period's label reads whole, upright if need be (a line of text per
    // period, with the chart's own padding), however narrow the window.
    const int perPeriod = QFontMetrics(x->labelsFont()).height() + 14;
    // For example, with a label font 16 pixels high, 12 months need 12 × 30 + 70 = 430 pixels;
    // periods beyond 12 add no width.
    chartView_->setMinimumWidth(int(std::min<qsizetype>(categories.size(), 12)) * perPeriod + 70);
    fitPeriodLabels();
}

void PeriodReportFrame::fitPeriodLabels()
{
    // The chart cuts a label wider than its category ("1…" for 10月): upright labels then.
    auto* x = qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
    // With no horizontal axis or no categories there is nothing to measure, and the room below
    // would divide by zero.
    if (!x || x->count() == 0)
        return;
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const QString& label : x->categories())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal room = chart()->plotArea().width() / x->count();
    // For example, a plot 360 pixels wide with 12 months gives a room of 30 each; a widest label
    // of 20 pixels plus 12 exceeds it, so the labels turn to -90 degrees.
    const int angle = widest + 12 > room ? -90 : 0;
    // Set only when it differs, so a call that finds the angle already right leaves the axis
    // alone.
    if (x->labelsAngle() != angle)
        x->setLabelsAngle(angle);
}

PeriodReportFrame::Scale PeriodReportFrame::niceScale(qreal low, qreal high)
{
    // Steps of 1, 2 or 5 times a power of ten, at most six ticks, zero always on a tick; a year
    // without figures still reads 0 to 100.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // A range under 1, as when there are no figures at all, becomes 100 wide from low.
    if (high - low < 1)
        high = low + 100;
    const qreal rough = (high - low) / 5;
    const qreal power = std::pow(10.0, std::floor(std::log10(rough)));
    qreal step = 10 * power;
    // The first of 1, 2 or 5 times the power that reaches a fifth of the range wins; when none
    // does, 10 times the power is taken. For example, low -3000 and high 25000 give rough 5600 and
    // power 1000; no multiple reaches 5600, so step is 10000 and the scale runs from -10000 to
    // 30000 with 5 ticks.
    for (const qreal m : {1.0, 2.0, 5.0}) {
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    }
    // Never below 1, so small ranges get whole-number ticks that suit the "%.0f" labels.
    step = std::max<qreal>(step, 1);
    const qreal from = std::floor(low / step) * step;
    const qreal to = std::ceil(high / step) * step;
    return {from, to, int(std::llround((to - from) / step)) + 1};
}

void PeriodReportFrame::onExport()
{
    QVector<ExportColumn> columns;
    for (const QString& title : periods_->titles())
        columns.append({title, columns.isEmpty() ? ExportColumn::Kind::Text : ExportColumn::Kind::Amount});
    exportFigures(*periods_, columns, QStringLiteral("收支报表 %1").arg(year_->currentText()));
}

QStringList PeriodReportFrame::printFields()
{
    return {QStringLiteral("qj"), QStringLiteral("sr"), QStringLiteral("zc"),
            QStringLiteral("je"), QStringLiteral("ys"), QStringLiteral("yf")};
}

void PeriodReportFrame::onPrint()
{
    // The chart as it is on screen, drawn in vectors into the page (text stays text). The preview
    // is modal, so the chart outlives every page it paints.
    const QPointer<QChartView> view = chartView_;
    const auto picture = [view](QPainter& painter, const QRectF& target) {
        if (view)
            view->scene()->render(&painter, target, view->scene()->sceneRect());
    };
    // The keys are the names the layout file uses for its title lines; the book is named as in the
    // export.
    QMap<QString, QString> parameters{
        {QStringLiteral("zbm"), allBooks_->isChecked() ? QStringLiteral("全部账本") : context_.currentBookName()},
        {QStringLiteral("qj"), year_->currentText()}};
    // Both lists print whole, as tables of their own under the months.
    const QStringList rankedFields = {QStringLiteral("mc"), QStringLiteral("mz"), QStringLiteral("sr"),
                                      QStringLiteral("zc"), QStringLiteral("hj")};
    QMap<QString, QVector<QStringList>> lists;
    // Each list goes in as its own section under the key the layout expects, with the same ranks
    // as on screen; an empty list adds no section.
    for (int i = 0; i < report_.topCounterparties.size(); ++i)
        lists[QStringLiteral("dw")] << rankedRow(report_.topCounterparties[i], i + 1);
    for (int i = 0; i < report_.topSummaries.size(); ++i)
        lists[QStringLiteral("zy")] << rankedRow(report_.topSummaries[i], i + 1);
    // The picture gets a height of 240 on the page, and the period table prints in its shown order
    // with the total last.
    ledgerprint::printTable(QStringLiteral("print/szbb.json"), printFields(), *periods_, parameters, picture, 240,
                            rankedFields, lists);
}
