/*
 * A frame that shows the current book's income and expense records in a table, with a banner, a
 * folding toolbar, a quick-search panel, a coloured strip over the column groups and a totals
 * panel with export and import. The constructor builds it without data; bindData then hands it the
 * store and the import action, and from then on the grid shows the store's ledger model while
 * store signals refresh the name, records and totals. Buttons, keys, double clicks and the [切换]
 * link lead to handlers that open the dialogs in dialogs_ or act on the grid's current record.
 */
#include "quillet/books/ledgerframe.h"

#include "quillet/books/bookswitcher.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/books/quicksearchpanel.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/money.h"
#include "quillet/core/store.h"
#include "quillet/details/detaillinesdialog.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/exchange/ledgerexport.h"
#include "quillet/info/usageguide.h"
#include "quillet/printing/ledgerreport.h"
#include "quillet/widgets/elidedlabel.h"
#include "quillet/widgets/figuredelegate.h"
#include "quillet/widgets/foldingbar.h"
#include "quillet/widgets/framechrome.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Compared with a record's category in onEditRecord to pick the edit dialog.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Columns in display order; placeHeaderStrip groups them by index: 0 to 4 cash, 5 to 7 income, 8
// to 10 expense.
const QVector<RecordField>& ledgerColumns()
{
    static const QVector<RecordField> f = {RecordField::Id,       RecordField::Category,     RecordField::Date,
                                           RecordField::Summary,  RecordField::Counterparty, RecordField::IncomeTotal,
                                           RecordField::Received, RecordField::Receivable,   RecordField::ExpenseTotal,
                                           RecordField::Paid,     RecordField::Payable};
    return f;
}

// One title per field of ledgerColumns, index by index.
const QStringList& plainTitles()
{
    static const QStringList t = {QStringLiteral("编号"),     QStringLiteral("类别"),     QStringLiteral("日期"),
                                  QStringLiteral("摘要"),     QStringLiteral("单位名称"), QStringLiteral("收入总额"),
                                  QStringLiteral("已收金额"), QStringLiteral("应收账款"), QStringLiteral("支出总额"),
                                  QStringLiteral("已付金额"), QStringLiteral("应付账款")};
    return t;
}

// Pixel widths, one for each of the 11 columns, in the same order.
constexpr int kWidths[] = {50, 50, 75, 118, 160, 70, 70, 70, 70, 70, 72};

// Green colours the three income totals, red the three expense totals.
const QColor kGreen(0x1a, 0x7f, 0x1a);
const QColor kRed(0xc0, 0x18, 0x18);

// The toolbar pictures, drawn for this program and kept in the library's resources.
QIcon ledgerIcon(const char* name)
{
    // E.g. "shouru" gives :/ledger/ledger_icons/shouru.svg.
    return QIcon(QStringLiteral(":/ledger/ledger_icons/%1.svg").arg(QString::fromLatin1(name)));
}

// The same families as the book dialogs' caption font, at the size asked for.
QFont captionFont(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixels);
    return f;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const char* icon)
{
    return framechrome::toolButton(parent, name, caption, ledgerIcon(icon));
}

// A sunken vertical line between groups of toolbar buttons.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

using framechrome::pictureLabel;

} // namespace

// A label that acts as a button: the hand cursor shows it can be clicked, strong focus lets it be
// tabbed to, and its text names it for screen readers.
ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The base runs first; clicked is sent only for a left-button release inside the label, so
    // dragging off before releasing does nothing.
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Return, keypad Enter and Space click it; the key is accepted so it does not go on to the
    // parent.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT clicked();
        return;
    default:
        // Any other key is handled as by a plain label.
        QLabel::keyPressEvent(event);
    }
}

static void initLedgerResources()
{
    Q_INIT_RESOURCE(ledger);
}

LedgerFrame::LedgerFrame(QWidget* parent) : QFrame(parent)
{
    // The resources are registered before buildUi loads any icon.
    initLedgerResources();
    setObjectName(QStringLiteral("Fr_zhangben1"));
    buildUi();
}

void LedgerFrame::buildUi()
{
    // Top to bottom: banner, toolbar, search panel, header strip, grid, totals; only the grid is
    // given stretch, so it takes any spare height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());
    layout->addWidget(buildToolbar());
    search_ = new QuickSearchPanel(this);
    // Clearing the search reads the whole book again, with its totals.
    onSignal(search_, &QuickSearchPanel::cleared, this, [this] {
        reloadLedger();
        refreshTotals();
    });
    layout->addWidget(search_);
    layout->addWidget(buildHeaderStrip());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    grid_->setAccessibleName(QStringLiteral("收支记录"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    grid_->setItemDelegate(new FigureDelegate(grid_));
    // Tab leaves the grid instead of moving between its cells.
    grid_->setTabKeyNavigation(false);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed row heights: a book of many records never measures its rows.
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
    // Double clicks on the viewport go to eventFilter, which opens the details.
    grid_->viewport()->installEventFilter(this);
    layout->addWidget(grid_, 1);

    layout->addWidget(buildTotals());

    // Keys press the toolbar's buttons, so a key does exactly what the click does; they work
    // while the ledger is shown. F1 is the navigation bar's 帮 助, which opens the same guide.
    auto button = [this](const char* name) { return findChild<QToolButton*>(QString::fromLatin1(name)); };
    using shortcutkeys::bind;
    // The keys belong to the frame, so a button folded into the toolbar's menu keeps its key.
    bind(button("bsSkinSpeedButton2"), {Qt::CTRL | Qt::Key_I}, this);
    bind(button("bsSkinSpeedButton3"), {Qt::CTRL | Qt::Key_O}, this);
    bind(button("bsSkinSpeedButton12"), {Qt::CTRL | Qt::Key_D}, this);
    bind(button("bsSkinSpeedButton5"), {Qt::Key_F2}, this);
    bind(button("bsSkinSpeedButton6"), {Qt::Key_Delete}, this);
    bind(button("bsSkinSpeedButton7"), {Qt::CTRL | Qt::Key_F}, this, [this] { search_->focusFirst(); });
    bind(button("bsSkinSpeedButton4"), {Qt::Key_F5}, this);
    bind(button("bsSkinSpeedButton9"), {Qt::CTRL | Qt::Key_P}, this);
    bind(button("bsSkinSpeedButton1"), {Qt::CTRL | Qt::Key_B}, this);
    button("bsSkinSpeedButton8")->setToolTip(shortcutkeys::tooltip(QStringLiteral("帮 助"), {Qt::Key_F1}));
    // Return on a record edits it, as 修改选中 does.
    QToolButton* edit = button("bsSkinSpeedButton5");
    edit->setToolTip(shortcutkeys::tooltip(edit->text(), {Qt::Key_F2, Qt::Key_Return}));
    // Return and the keypad's Enter are separate keys; WidgetShortcut makes them act only while
    // the grid has the focus, so Return in the search fields edits nothing.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), grid_);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, edit, &QToolButton::click);
    }
    // Ctrl+Shift+B opens the switch dialog as the [切换] link does; the link's tooltip names the
    // key.
    auto* switchBook = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), button("bsSkinSpeedButton1"));
    onSignal(switchBook, &QShortcut::activated, this, [this] { onSwitchBook(); });
    findChild<QLabel*>(QStringLiteral("bsSkinStdLabel1"))
        ->setToolTip(shortcutkeys::tooltip(QStringLiteral("切换账本"), {switchBook->key()}));

    // A header click sorts; resizing a column or scrolling sideways moves the strip labels with
    // the columns.
    onSignal(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
             [this](int column) { sortByColumn(column); });
    onSignal(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeHeaderStrip(); });
    onSignal(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeHeaderStrip(); });
}

QWidget* LedgerFrame::buildBanner()
{
    return framechrome::banner(this, QStringLiteral("账本管理"), QStringLiteral("笔笔清楚 账账分明"));
}

QWidget* LedgerFrame::buildToolbar()
{
    // On a narrow window (a high display scale) the buttons that do not fit fold into a "»" menu;
    // the book name and the right end stay.
    auto* bar = new FoldingBar(this);
    // Foldable items go into the "»" menu when space runs out; kept items always stay on the bar.
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFixedHeight(33);

    // Makes a button with a ledger icon, links its click to the handler and returns it for
    // addFoldable or addKept.
    auto add = [&](const char* name, const char* caption, const char* icon, auto handler) {
        QToolButton* b = toolButton(bar, name, QString::fromUtf8(caption), icon);
        onSignal(b, &QToolButton::clicked, this, handler);
        return b;
    };
    bar->addFoldable(add("bsSkinSpeedButton2", "新收入", "shouru", [this] { openNewIncome(); }));
    bar->addFoldable(add("bsSkinSpeedButton3", "新支出", "zhichu", [this] { openNewExpense(); }));
    bar->addFoldable(divider(bar));
    bar->addFoldable(add("bsSkinSpeedButton12", "明 细", "mingxi", [this] { onShowDetails(); }));
    bar->addFoldable(add("bsSkinSpeedButton5", "修改选中", "xiugai", [this] { onEditRecord(); }));
    bar->addFoldable(add("bsSkinSpeedButton6", "删除选中", "shanchu", [this] { onDeleteRecord(); }));
    bar->addFoldable(divider(bar));
    bar->addFoldable(add("bsSkinSpeedButton7", "速 查", "sucha", [this] { showSearchPanel(); }));
    bar->addFoldable(add("bsSkinSpeedButton4", "刷新", "shuaxin", [this] { onRefresh(); }));
    bar->addFoldable(add("bsSkinSpeedButton9", "打 印", "dayin", [this] { onPrint(); }));
    bar->addFoldable(add("bsSkinSpeedButton8", "帮 助", "bangzhu", [this] { onHelp(); }));

    bar->addKept(new QLabel(QStringLiteral("当前账本: "), bar));
    bookName_ = new ElidedLabel(bar);
    bookName_->setObjectName(QStringLiteral("lblZhangben"));
    QFont bold = bookName_->font();
    bold.setBold(true);
    bookName_->setFont(bold);
    bar->setName(bookName_);
    bar->addKept(bookName_);
    // buildUi finds this link by its object name to set the tooltip.
    auto* link = new ClickLabel(QStringLiteral("[切换]"), bar);
    link->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    link->setStyleSheet(QStringLiteral("color: blue;"));
    onSignal(link, &ClickLabel::clicked, this, [this] { onSwitchBook(); });
    bar->addKept(link);
    bar->addKept(add("bsSkinSpeedButton1", "新账本", "zhangben", [this] { onNewBook(); }));
    return bar;
}

QWidget* LedgerFrame::buildHeaderStrip()
{
    // The strip has no layout; placeHeaderStrip sets each label's geometry.
    headerStrip_ = new QWidget(this);
    headerStrip_->setObjectName(QStringLiteral("headerStrip"));
    headerStrip_->setFixedHeight(20);
    stripCash_ = pictureLabel(headerStrip_, QStringLiteral("现金账"),
                              QStringLiteral("background: #dde8f5; color: #24507f; font-weight: bold;"));
    stripIncome_ = pictureLabel(headerStrip_, QStringLiteral("收入"),
                                QStringLiteral("background: #e3f3e3; color: #1a7f1a; font-weight: bold;"));
    stripExpense_ = pictureLabel(headerStrip_, QStringLiteral("支出"),
                                 QStringLiteral("background: #f8e3e3; color: #c01818; font-weight: bold;"));
    return headerStrip_;
}

QWidget* LedgerFrame::buildTotals()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("totalsPanel"));
    panel->setFixedHeight(48);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 4, 0);
    row->addWidget(pictureLabel(panel, QStringLiteral("账本统计"),
                                QStringLiteral("background: #2f6db3; color: white; font-weight: bold; "
                                               "padding: 0 10px;")));
    // Two rows of three caption and value pairs: i = 4 goes to row 1, columns 2 and 3.
    auto* lines = new QGridLayout;
    lines->setVerticalSpacing(2);
    static const char* const captions[6] = {
        "  收入总计:", "  已收总计:", "  应收总计:", "  支出总计:", "  已付总计:", "  应付总计:"};
    static const char* const names[6] = {"lblShouru", "lblYishou", "lblYingshou", "lblZhichu", "lblYifu", "lblYingfu"};
    for (int i = 0; i < 6; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), panel);
        caption->setFont(captionFont(12));
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(names[i]));
        // "  收入总计:" trimmed and with its last character chopped gives "收入总计".
        value->setAccessibleName(QString::fromUtf8(captions[i]).trimmed().chopped(1));
        // Kept as a property so showTotals can rebuild the accessible name from the bare caption
        // each time.
        value->setProperty("caption", value->accessibleName());
        value->setMinimumWidth(110);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setStyleSheet(QStringLiteral("color: %1;").arg((i < 3 ? kGreen : kRed).name()));
        lines->addWidget(caption, i / 3, (i % 3) * 2);
        lines->addWidget(value, i / 3, (i % 3) * 2 + 1);
        // The order matches the values in showTotals.
        totals_[i] = value;
    }
    row->addLayout(lines);
    row->addStretch(1);
    // The toolbar has no room left at the window's width: the exchange of the book's records sits
    // at the right end of its totals, one button above the other.
    auto* exchange = new QVBoxLayout;
    exchange->setSpacing(0);
    exchange->setContentsMargins(0, 1, 0, 1);
    QToolButton* out = toolButton(panel, "btnExport", QStringLiteral("导 出"), "daochu");
    out->setToolTip(QStringLiteral("把列表中的记录按当前的速查和排序导出为 Excel 或 CSV 文件"));
    onSignal(out, &QToolButton::clicked, this, &LedgerFrame::onExport);
    QToolButton* in = toolButton(panel, "btnImport", QStringLiteral("导 入"), "daoru");
    in->setToolTip(QStringLiteral("从 CSV 文件或 Excel 工作簿导入收支记录到当前账本"));
    onSignal(in, &QToolButton::clicked, this, &LedgerFrame::onImport);
    exchange->addWidget(out);
    exchange->addWidget(in);
    row->addLayout(exchange);
    return panel;
}

void LedgerFrame::bindData(const Context& context)
{
    // Both are kept for the handlers: the store for reading and writing, the import action for
    // onImport.
    store_ = context.store;
    importRecords_ = context.importRecords;
    // A rename can change the current book's name.
    onSignal(store_, &Store::booksChanged, this, [this] { showBookName(); });
    // Another book is current: its records and totals; a record was written: the list as it
    // was selected, read again, and the totals.
    onSignal(store_, &Store::currentBookChanged, this, [this] {
        showBookName();
        reloadLedger();
        refreshTotals();
    });
    // The store has read the list again by then.
    onSignal(store_, &Store::recordsChanged, this, [this] { refreshTotals(); });
    // After the frame's own reading, so the panel's years follow the list.
    search_->bindStore(store_);

    // The totals start empty until the first reading.
    showTotals({});
    bindGrid();
}

void LedgerFrame::bindGrid()
{
    // The grid shows the store's own ledger model; the frame sets its columns and titles.
    model_ = store_->ledger();
    model_->setColumns(ledgerColumns(), plainTitles());
    grid_->setModel(model_);
    // Widths are set after setModel, once the header has its sections.
    for (int i = 0; i < int(std::size(kWidths)); ++i)
        grid_->setColumnWidth(i, kWidths[i]);
    // A list read again starts on its first record, as the actions take the current one.
    onSignal(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Nothing is selected in an empty list; currentRecord then falls back to row 0.
        if (model_->rowCount() > 0)
            grid_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    // Placed once the columns exist to be measured.
    placeHeaderStrip();
}

void LedgerFrame::showTotals(const BookTotals& totals)
{
    // Kept for printing and export, which use the last totals shown.
    bookTotals_ = totals;
    const QString values[6] = {totals.incomeTotal,  totals.received, totals.receivable,
                               totals.expenseTotal, totals.paid,     totals.payable};
    for (int i = 0; i < 6; ++i) {
        QLabel* label = totals_[i];
        // A screen reader hears the caption with the amount, not the caption alone.
        const QString caption = label->property("caption").toString();
        label->setText(shownAmount(values[i], Money::Shown::Currency));
        label->setAccessibleName(caption + QLatin1Char(' ') + label->text());
    }
}

Record LedgerFrame::currentRecord() const
{
    // Before bindGrid there is no selection model; an invalid index falls back to row 0.
    const QModelIndex current = grid_->selectionModel() ? grid_->selectionModel()->currentIndex() : QModelIndex();
    return model_->recordAt(current.isValid() ? current.row() : 0);
}

void LedgerFrame::placeHeaderStrip()
{
    if (!grid_ || !headerStrip_)
        return;
    const QHeaderView* h = grid_->horizontalHeader();
    // The labels are children of the strip, while section positions are relative to the grid's
    // viewport; this offset turns one into the other.
    const int offset = grid_->viewport()->mapTo(this, QPoint(0, 0)).x() - headerStrip_->x();
    // Worked example: unscrolled, columns 0 to 4 are 50+50+75+118+160 = 453 pixels, so the cash
    // label is 453 wide; sectionViewportPosition follows horizontal scrolling.
    auto span = [&](QLabel* label, int from, int to) {
        const int left = h->sectionViewportPosition(from);
        const int right = h->sectionViewportPosition(to) + h->sectionSize(to);
        // The width is held at 0 or more.
        label->setGeometry(offset + left, 0, std::max(0, right - left), headerStrip_->height());
    };
    span(stripCash_, 0, 4);
    span(stripIncome_, 5, 7);
    span(stripExpense_, 8, 10);
}

void LedgerFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Placed after the base call, so the new sizes are known.
    placeHeaderStrip();
}

bool LedgerFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        // The double click opens the details and is consumed, so the view does not also handle it.
        if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            onShowDetails();
            return true;
        }
        return QFrame::eventFilter(watched, event);
    });
}

QString LedgerFrame::currentBookId() const
{
    // Before bindData there is no store and the id is empty.
    return store_ ? store_->currentBook().id : QString();
}

QString LedgerFrame::currentBookName() const
{
    return store_ ? store_->currentBook().name : QString();
}

void LedgerFrame::openCurrentBook()
{
    store_->openCurrentBook();
    showBookName();
}

void LedgerFrame::showBookName()
{
    bookName_->setFullText(currentBookName());
}

void LedgerFrame::reloadLedger()
{
    // The grid shows the result through the store's ledger model.
    store_->listRecords(currentBookId());
}

void LedgerFrame::refreshTotals()
{
    showTotals(store_->bookTotals(currentBookId()));
}

void LedgerFrame::resetTitles()
{
    // Nothing to do before bindGrid.
    if (model_)
        model_->setColumns(ledgerColumns(), plainTitles());
}

void LedgerFrame::showLedger()
{
    // showRequested goes out first, then the book is read again and the plain titles are put back.
    Q_EMIT showRequested();
    reloadLedger();
    resetTitles();
}

bool LedgerFrame::ledgerIsEmpty() const
{
    // An unbound frame also counts as empty.
    return !model_ || model_->rowCount() == 0;
}

void LedgerFrame::onNewBook()
{
    // dialogs_ is used without a check, so it must be filled before any button is pressed.
    dialogs_.newBook->exec();
}

void LedgerFrame::onSwitchBook()
{
    // The result is not used; store signals refresh the frame when the book changes.
    dialogs_.switchBook->openFrom(currentBookName());
}

void LedgerFrame::openNewIncome()
{
    dialogs_.newIncome->openFor(currentBookId());
}

void LedgerFrame::openNewExpense()
{
    dialogs_.newExpense->openFor(currentBookId());
}

void LedgerFrame::onShowDetails()
{
    if (ledgerIsEmpty()) {
        messages::information(messages::noRecordsText());
        return;
    }
    dialogs_.details->openFor(currentRecord());
}

void LedgerFrame::onEditRecord()
{
    if (ledgerIsEmpty()) {
        messages::information(messages::noRecordsText());
        return;
    }
    const Record r = currentRecord();
    // Only the two categories open a dialog; any other category opens nothing.
    if (r.category == kIncome)
        dialogs_.editIncome->openFor(r);
    else if (r.category == kExpense)
        dialogs_.editExpense->openFor(r);
}

void LedgerFrame::onDeleteRecord()
{
    if (ledgerIsEmpty()) {
        messages::information(messages::noRecordsText());
        return;
    }
    // Answering no deletes nothing.
    if (!messages::question(QStringLiteral("删除确认"), QStringLiteral("您确定要删除此记录吗?此操作不可恢复")))
        return;
    requireDone(store_->deleteRecord(currentRecord().id));
    // After a delete the ledger shows the whole book again, whatever was searched.
    reloadLedger();
}

void LedgerFrame::showSearchPanel()
{
    search_->open();
}

void LedgerFrame::onRefresh()
{
    reloadLedger();
    refreshTotals();
}

void LedgerFrame::sortByColumn(int column)
{
    const QVector<RecordField> columns = model_->columns();
    // Nothing happens while no rows were read.
    if (column < 0 || column >= columns.size() || !model_->isListed())
        return;
    model_->sortByField(columns[column], nextOrder_);
    // The order flips on every sort, whatever the column: column 2 sorts ascending, then column 5
    // descending.
    nextOrder_ = nextOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void LedgerFrame::onPrint()
{
    if (ledgerIsEmpty()) {
        messages::information(messages::noRecordsText());
        return;
    }
    // The book's totals are the last ones showTotals stored.
    report::printLedger(*model_, currentBookName(), bookTotals_);
}

void LedgerFrame::onHelp()
{
    dialogs_.help->exec();
}

void LedgerFrame::onExport()
{
    if (ledgerIsEmpty()) {
        messages::information(messages::noRecordsText());
        return;
    }
    // The whole book's totals, as printing shows them but exact, as the sums give them.
    exchange::exportLedger(this, *model_, ledgerColumns(), plainTitles(), currentBookName(), bookTotals_);
}

void LedgerFrame::onImport()
{
    // The action set in bindData gets the frame as parent and the current book.
    importRecords_(this, store_->currentBook());
}
