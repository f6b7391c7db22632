/*
 * Builds the 往来对账 frame: a toolbar with 收款, 付款, print, export, two switches and an aging-basis
 * chooser, above a grid backed by a FigureTable. reload asks the store for a receivables::Ledger
 * for the current scope and the 全部单位 switch, and fill turns its rows and total into text, taking
 * the age columns from whichever basis the chooser holds. The selected row's name, mapped back
 * from the placeholder used for an empty name, drives settling through SettleDialog and listing
 * open records through OpenRecordsDialog, reached by the tool buttons, Return or a double click.
 */
#include "quillet/ledgers/receivablesframe.h"

#include "quillet/common/appearance.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"
#include "quillet/ledgers/figuretable.h"
#include "quillet/ledgers/ledgerprint.h"
#include "quillet/ledgers/openrecordsdialog.h"
#include "quillet/ledgers/settledialog.h"
#include "quillet/widgets/foldingbar.h"
#include "quillet/widgets/framechrome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace receivables;

namespace {

// Shown in place of an empty counterparty name; selectedCounterparty and settle map it back to the
// empty string, so the store is asked with the name as stored.
const QString kNoName = QStringLiteral("（未填单位名称）");

} // namespace

ReceivablesFrame::ReceivablesFrame(Context context, QWidget* parent)
    : FiguresFrame(std::move(context), QStringLiteral("Fr_wanglai1"), QStringLiteral("往来对账"),
                   QStringLiteral("谁欠我们，我们欠谁"), parent)
{
    addTool("receiveButton", QStringLiteral("收款(&S)"), QStringLiteral("income"), {}, [this] { onReceive(); });
    addTool("payButton", QStringLiteral("付款(&F)"), QStringLiteral("expense"), {}, [this] { onPay(); });
    addStandardTools([this] { onPrint(); }, [this] { onExport(); });
    QWidget* bar = toolBar();
    allCounterparties_ = addSwitch("allCounterparties", QStringLiteral("全部单位(&A)"), QStringLiteral("全部单位"),
                                   QStringLiteral("也列出没有未结账款的单位"));
    allBooks_ = addSwitch("allBooks", QStringLiteral("全部账本(&B)"), QStringLiteral("全部账本"),
                          QStringLiteral("合计所有账本的记录，而不只是当前账本"));
    // Index 0 (应收账款) and 1 (应付账款) of this chooser are read by position in fill and onExport, so
    // the order of these two items must stay as it is.
    auto* basisLabel = new QLabel(QStringLiteral("账龄按(&G):"), bar);
    agingBasis_ = new QComboBox(bar);
    agingBasis_->setObjectName(QStringLiteral("agingBasis"));
    agingBasis_->addItems({QStringLiteral("应收账款"), QStringLiteral("应付账款")});
    agingBasis_->setAccessibleName(QStringLiteral("账龄按"));
    basisLabel->setBuddy(agingBasis_);
    toolBar()->addKept(basisLabel);
    toolBar()->addKept(agingBasis_);

    model_ = new FigureTable({QStringLiteral("单位名称"), QStringLiteral("应收账款"), QStringLiteral("应付账款"),
                              QStringLiteral("未结笔数"), QStringLiteral("最早未结日期"), QStringLiteral("30天以内"),
                              QStringLiteral("31-60天"), QStringLiteral("61-90天"), QStringLiteral("90天以上")},
                             {FigureTable::Text, FigureTable::Amount, FigureTable::Amount, FigureTable::Number,
                              FigureTable::Text, FigureTable::Amount, FigureTable::Amount, FigureTable::Amount,
                              FigureTable::Amount},
                             this);
    grid_ = makeFigureGrid(this, model_, QStringLiteral("ledgerGrid"), QStringLiteral("往来对账"));
    grid_->setAccessibleDescription(QStringLiteral("回车或双击打开该单位的未结记录"));
    // The filter goes on both, because key presses reach the view itself while mouse double clicks
    // arrive at its viewport.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    // One width per Column value, nine in all, matching ColumnCount, which the loop below runs to.
    const int widths[] = {200, 90, 90, 60, 90, 85, 85, 85, 85};
    for (int i = 0; i < ColumnCount; ++i)
        grid_->setColumnWidth(i, widths[i]);
    body()->addWidget(grid_, 1);

    // Switching the basis only refills from the ledger already loaded; the store is asked again
    // only by reload.
    onSignal(agingBasis_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
}

void ReceivablesFrame::reload()
{
    stale_ = false;
    // Ledger and grid are emptied before the store is asked, so if receivablesLedger throws, the
    // frame shows no rows rather than those of the earlier scope.
    ledger_ = Ledger{};
    model_->setRows({});
    ledger_ = context_.store->receivablesLedger(scope(), allCounterparties_->isChecked(), today());
    fill();
}

void ReceivablesFrame::fill()
{
    // Both amount columns always show both sides; only the four age columns follow the basis, e.g.
    // with 应付账款 chosen, 30天以内 holds payableAging[UpTo30].
    const bool receivable = agingBasis_->currentIndex() == 0;
    auto texts = [&](const CounterpartyRow& r, const QString& name) {
        const auto& aging = receivable ? r.receivableAging : r.payableAging;
        return QStringList{name,
                           r.receivable.toString(),
                           r.payable.toString(),
                           QString::number(r.openRecords),
                           r.oldestOpen,
                           aging[UpTo30].toString(),
                           aging[Days31To60].toString(),
                           aging[Days61To90].toString(),
                           aging[Over90].toString()};
    };
    QVector<QStringList> rows;
    rows.reserve(ledger_.rows.size());
    for (const CounterpartyRow& r : ledger_.rows)
        rows.append(texts(r, r.name.isEmpty() ? kNoName : r.name));
    // The total row is built from ledger_.total with the same lambda and left out when there are
    // no rows, so an empty ledger shows no 合计 line.
    model_->setRows(rows, rows.isEmpty() ? QStringList() : texts(ledger_.total, QStringLiteral("合计")));
    const QString where = scopeText();
    scopeLine_->setText(rows.isEmpty() ? QStringLiteral("%1没有未结的应收、应付账款").arg(where)
                                       : QStringLiteral("%1：%2 个单位，账龄截至 %3")
                                             .arg(where)
                                             .arg(rows.size())
                                             .arg(today().toString(QStringLiteral("yyyy-MM-dd"))));
    scopeLine_->setAccessibleName(scopeLine_->text());
    // Keeps a selection after each fill, so 收款, 付款 and Return act on the first counterparty when
    // none was picked.
    if (model_->rowCount() > 0 && !grid_->currentIndex().isValid())
        grid_->setCurrentIndex(model_->index(0, 0));
}

std::optional<QString> ReceivablesFrame::selectedCounterparty() const
{
    const QModelIndex current = grid_->currentIndex();
    // Nothing is returned for the total row, so 收款 or 付款 on 合计 asks the user to pick a
    // counterparty instead of settling the sum.
    if (!current.isValid() || model_->isTotalRow(current.row()))
        return std::nullopt;
    const QString name = model_->cell(current.row(), Name);
    // The placeholder row becomes an empty string, which is a value and not nullopt, so callers
    // still act on counterparties stored without a name.
    return name == kNoName ? QString(QLatin1String("")) : name;
}

void ReceivablesFrame::onReceive()
{
    settle(Direction::Receive);
}

void ReceivablesFrame::onPay()
{
    settle(Direction::Pay);
}

void ReceivablesFrame::settle(Direction direction)
{
    const std::optional<QString> who = selectedCounterparty();
    if (!who) {
        messages::information(QStringLiteral("请先在列表中选择一个单位"));
        return;
    }
    const int row = grid_->currentIndex().row();
    // The open amount the dialog shows is this row's cell text as filled from the ledger, not a
    // fresh figure from the store.
    const QString open = model_->cell(row, direction == Direction::Receive ? Receivable : Payable);
    SettleDialog dialog(context_.store, scope(), *who, direction, open, today(), window());
    dialog.exec();
    // The ledger has already followed the store's signal; keep the same counterparty selected.
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->cell(r, Name) == (who->isEmpty() ? kNoName : *who))
            grid_->setCurrentIndex(model_->index(r, 0));
    // Focus returns to the grid whether the dialog was accepted or cancelled, so keyboard work
    // goes on from the same row.
    grid_->setFocus();
}

void ReceivablesFrame::openRecordsOfSelected()
{
    const std::optional<QString> who = selectedCounterparty();
    if (!who)
        return;
    OpenRecordsDialog dialog(context_.store->openRecords(scope(), *who), who->isEmpty() ? kNoName : *who, window());
    dialog.exec();
}

QStringList ReceivablesFrame::printFields()
{
    // The names are in Column order, one per column.
    return {QStringLiteral("dwmc"), QStringLiteral("yszk"), QStringLiteral("yfzk"),
            QStringLiteral("wjbs"), QStringLiteral("zzrq"), QStringLiteral("zl30"),
            QStringLiteral("zl60"), QStringLiteral("zl90"), QStringLiteral("zl91")};
}

void ReceivablesFrame::focusList()
{
    grid_->setFocus();
}

void ReceivablesFrame::onPrint()
{
    if (model_->dataRowCount() == 0) {
        messages::information(QStringLiteral("没有可打印的往来账款"));
        return;
    }
    // The heading names all books when 全部账本 is on, otherwise the current book; the date is the one
    // ages were counted to, and the basis is the chooser's shown text.
    const QString where = allBooks_->isChecked() ? QStringLiteral("全部账本") : context_.currentBookName();
    ledgerprint::printTable(QStringLiteral("print/wl.json"), printFields(), *model_,
                            {{QStringLiteral("zbm"), where},
                             {QStringLiteral("jzrq"), today().toString(QStringLiteral("yyyy-MM-dd"))},
                             {QStringLiteral("zlj"), agingBasis_->currentText()}});
}

void ReceivablesFrame::onExport()
{
    if (model_->dataRowCount() == 0) {
        messages::information(QStringLiteral("没有可导出的往来账款"));
        return;
    }
    using Kind = ExportColumn::Kind;
    // Kinds in Column order; the oldest open date is written as Date here although the grid holds
    // it as Text.
    const Kind kinds[ColumnCount] = {Kind::Text,   Kind::Amount, Kind::Amount, Kind::Number, Kind::Date,
                                     Kind::Amount, Kind::Amount, Kind::Amount, Kind::Amount};
    // The file has no basis chooser beside it: the age columns say whose age they are.
    const QString basis = agingBasis_->currentIndex() == 0 ? QStringLiteral("应收") : QStringLiteral("应付");
    QVector<ExportColumn> columns;
    for (int c = 0; c < ColumnCount; ++c)
        columns.append({c >= Age30 ? basis + model_->titles()[c] : model_->titles()[c], kinds[c]});
    exportFigures(*model_, columns, QStringLiteral("往来对账"));
}

bool ReceivablesFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (watched == grid_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a plain Return or Enter opens the records and is consumed; with a modifier, or
            // for any other key, the view handles the key as usual.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
                openRecordsOfSelected();
                return true;
            }
        }
        // A double click on a row: the event itself, so a click that lands on the row without the
        // press before it (an assistive tool's) opens the list too.
        if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex at = grid_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (at.isValid()) {
                grid_->setCurrentIndex(at);
                openRecordsOfSelected();
            }
            // Every double click on the viewport is consumed, also one on empty space below the
            // rows, where nothing opens.
            return true;
        }
        return QFrame::eventFilter(watched, event);
    });
}
