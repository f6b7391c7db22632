#include "quillet/books/ledgerframe.h"

#include "quillet/books/bookswitcher.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/money.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/details/detaillinesdialog.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/exchange/exportaction.h"
#include "quillet/exchange/importdialog.h"
#include "quillet/info/usageguide.h"
#include "quillet/printing/report.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/elidedlabel.h"
#include "quillet/widgets/figuredelegate.h"
#include "quillet/widgets/foldingbar.h"
#include "quillet/widgets/framechrome.h"
#include "quillet/widgets/picklistcompleter.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

const QVector<RecordField>& ledgerColumns()
{
    static const QVector<RecordField> f = {RecordField::Id,       RecordField::Category,     RecordField::Date,
                                           RecordField::Summary,  RecordField::Counterparty, RecordField::IncomeTotal,
                                           RecordField::Received, RecordField::Receivable,   RecordField::ExpenseTotal,
                                           RecordField::Paid,     RecordField::Payable};
    return f;
}

const QStringList& plainTitles()
{
    static const QStringList t = {QStringLiteral("编号"),     QStringLiteral("类别"),     QStringLiteral("日期"),
                                  QStringLiteral("摘要"),     QStringLiteral("单位名称"), QStringLiteral("收入总额"),
                                  QStringLiteral("已收金额"), QStringLiteral("应收账款"), QStringLiteral("支出总额"),
                                  QStringLiteral("已付金额"), QStringLiteral("应付账款")};
    return t;
}

constexpr int kWidths[] = {50, 50, 75, 118, 160, 70, 70, 70, 70, 70, 72};

const QColor kGreen(0x1a, 0x7f, 0x1a);
const QColor kRed(0xc0, 0x18, 0x18);

// The toolbar pictures, drawn for this program and kept in the library's resources.
QIcon ledgerIcon(const char* name)
{
    return QIcon(QStringLiteral(":/ledger/ledger_icons/%1.svg").arg(QString::fromLatin1(name)));
}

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

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

using framechrome::pictureLabel;

} // namespace

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

static void initLedgerResources()
{
    Q_INIT_RESOURCE(ledger);
}

LedgerFrame::LedgerFrame(QWidget* parent) : QFrame(parent)
{
    initLedgerResources();
    setObjectName(QStringLiteral("Fr_zhangben1"));
    buildUi();
}

void LedgerFrame::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());
    layout->addWidget(buildToolbar());
    layout->addWidget(buildSearchPanel());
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
    bind(button("bsSkinSpeedButton7"), {Qt::CTRL | Qt::Key_F}, this, [this] { category_->setFocus(); });
    bind(button("bsSkinSpeedButton4"), {Qt::Key_F5}, this);
    bind(button("bsSkinSpeedButton9"), {Qt::CTRL | Qt::Key_P}, this);
    bind(button("bsSkinSpeedButton1"), {Qt::CTRL | Qt::Key_B}, this);
    bind(findChild<QToolButton*>(QStringLiteral("bsSkinSpeedButton10")), {Qt::Key_Escape}, sucha_);
    button("bsSkinSpeedButton8")->setToolTip(shortcutkeys::tooltip(QStringLiteral("帮 助"), {Qt::Key_F1}));
    // Return on a record edits it, as 修改选中 does.
    QToolButton* edit = button("bsSkinSpeedButton5");
    edit->setToolTip(shortcutkeys::tooltip(edit->text(), {Qt::Key_F2, Qt::Key_Return}));
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), grid_);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, edit, &QToolButton::click);
    }
    auto* switchBook = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), button("bsSkinSpeedButton1"));
    onSignal(switchBook, &QShortcut::activated, this, [this] { bsSkinStdLabel1Click(); });
    findChild<QLabel*>(QStringLiteral("bsSkinStdLabel1"))
        ->setToolTip(shortcutkeys::tooltip(QStringLiteral("切换账本"), {switchBook->key()}));

    onSignal(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
             [this](int column) { bsSkinDBGrid1TitleClick(column); });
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
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFixedHeight(33);

    auto add = [&](const char* name, const char* caption, const char* icon, auto handler) {
        QToolButton* b = toolButton(bar, name, QString::fromUtf8(caption), icon);
        onSignal(b, &QToolButton::clicked, this, handler);
        return b;
    };
    bar->addFoldable(add("bsSkinSpeedButton2", "新收入", "shouru", [this] { bsSkinSpeedButton2Click(); }));
    bar->addFoldable(add("bsSkinSpeedButton3", "新支出", "zhichu", [this] { bsSkinSpeedButton3Click(); }));
    bar->addFoldable(divider(bar));
    bar->addFoldable(add("bsSkinSpeedButton12", "明 细", "mingxi", [this] { bsSkinSpeedButton12Click(); }));
    bar->addFoldable(add("bsSkinSpeedButton5", "修改选中", "xiugai", [this] { bsSkinSpeedButton5Click(); }));
    bar->addFoldable(add("bsSkinSpeedButton6", "删除选中", "shanchu", [this] { bsSkinSpeedButton6Click(); }));
    bar->addFoldable(divider(bar));
    bar->addFoldable(add("bsSkinSpeedButton7", "速 查", "sucha", [this] { bsSkinSpeedButton7Click(); }));
    bar->addFoldable(add("bsSkinSpeedButton4", "刷新", "shuaxin", [this] { bsSkinSpeedButton4Click(); }));
    bar->addFoldable(add("bsSkinSpeedButton9", "打 印", "dayin", [this] { bsSkinSpeedButton9Click(); }));
    bar->addFoldable(add("bsSkinSpeedButton8", "帮 助", "bangzhu", [this] { bsSkinSpeedButton8Click(); }));

    bar->addKept(new QLabel(QStringLiteral("当前账本: "), bar));
    bookName_ = new ElidedLabel(bar);
    bookName_->setObjectName(QStringLiteral("lblZhangben"));
    QFont bold = bookName_->font();
    bold.setBold(true);
    bookName_->setFont(bold);
    bar->setName(bookName_);
    bar->addKept(bookName_);
    auto* link = new ClickLabel(QStringLiteral("[切换]"), bar);
    link->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    link->setStyleSheet(QStringLiteral("color: blue;"));
    onSignal(link, &ClickLabel::clicked, this, [this] { bsSkinStdLabel1Click(); });
    bar->addKept(link);
    bar->addKept(add("bsSkinSpeedButton1", "新账本", "zhangben", [this] { bsSkinSpeedButton1Click(); }));
    return bar;
}

QWidget* LedgerFrame::buildSearchPanel()
{
    sucha_ = new QFrame(this);
    sucha_->setObjectName(QStringLiteral("sucha"));
    sucha_->setFixedHeight(43);
    sucha_->setStyleSheet(QStringLiteral("#sucha { background: #e6eff9; border-bottom: 1px solid #9bb7d8; }"));
    auto* outer = new QHBoxLayout(sucha_);
    outer->setContentsMargins(0, 0, 6, 0);
    outer->setSpacing(4);
    outer->addWidget(pictureLabel(sucha_, QStringLiteral("速查"),
                                  QStringLiteral("background: #2f6db3; color: white; font-weight: bold; "
                                                 "padding: 0 10px;")));
    // On a narrow window the inputs scroll sideways (the focused one is scrolled into view); the
    // close button stays at the right end.
    auto* scroller = new QScrollArea(sucha_);
    scroller->setObjectName(QStringLiteral("suchaInputs"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setStyleSheet(QStringLiteral("QScrollArea, #suchaRow { background: transparent; }"));
    scroller->viewport()->setAutoFillBackground(false);
    auto* inputs = new QWidget(scroller);
    inputs->setObjectName(QStringLiteral("suchaRow"));
    auto* row = new QHBoxLayout(inputs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    outer->addWidget(scroller, 1);

    auto labelled = [&](const QString& caption, QComboBox* combo, const char* name, int width) {
        auto* label = new QLabel(caption, inputs);
        label->setBuddy(combo);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setAccessibleName(caption.chopped(1));
        combo->setMinimumWidth(width);
        row->addWidget(label);
        row->addWidget(combo);
    };

    category_ = new QComboBox(sucha_);
    category_->addItems({QString(), kIncome, kExpense});
    labelled(QStringLiteral("类别:"), category_, "cbLeibie", 60);

    summary_ = new QComboBox(sucha_);
    summary_->setEditable(true);
    summary_->setInsertPolicy(QComboBox::NoInsert);
    labelled(QStringLiteral("摘要:"), summary_, "cbZhaiyao", 120);

    counterparty_ = new QComboBox(sucha_);
    counterparty_->setEditable(true);
    counterparty_->setInsertPolicy(QComboBox::NoInsert);
    labelled(QStringLiteral("单位名称:"), counterparty_, "cbDanwei", 120);

    year_ = new QComboBox(sucha_);
    year_->setEditable(true);
    year_->setInsertPolicy(QComboBox::NoInsert);
    year_->addItem(QString()); // the book's years when the panel opens (fillYears)
    labelled(QStringLiteral("年:"), year_, "cbNian", 64);

    month_ = new QComboBox(sucha_);
    month_->setEditable(true);
    month_->setInsertPolicy(QComboBox::NoInsert);
    month_->addItems({QString(), QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("10"), QStringLiteral(" 9"),
                      QStringLiteral(" 8"), QStringLiteral(" 7"), QStringLiteral(" 6"), QStringLiteral(" 5"),
                      QStringLiteral(" 4"), QStringLiteral(" 3"), QStringLiteral(" 2"), QStringLiteral(" 1")});
    labelled(QStringLiteral("月:"), month_, "cbYue", 48);

    for (QComboBox* c : {category_, summary_, counterparty_, year_, month_})
        c->setCurrentIndex(-1);
    // A search uses exactly what was typed: the boxes' own inline completion turned 1 into 12
    // and 工 into 工资. The items stay offered in each box's drop-down list, and summary and
    // counterparty offer matching items in a popup once the lists are bound.
    for (QComboBox* c : {summary_, counterparty_, year_, month_})
        c->setCompleter(nullptr);
    // Esc on an open drop-down closes the drop-down, not the panel.
    for (QComboBox* c : {category_, summary_, counterparty_, year_, month_})
        c->view()->installEventFilter(this);

    auto* search = new QPushButton(QStringLiteral("速 查"), sucha_);
    search->setObjectName(QStringLiteral("bsSkinButton1"));
    search->setAccessibleName(search->text());
    search->setDefault(true);
    onSignal(search, &QPushButton::clicked, this, [this] { bsSkinButton1Click(); });
    row->addWidget(search);
    auto* clear = new QPushButton(QStringLiteral("清 空"), sucha_);
    clear->setObjectName(QStringLiteral("bsSkinButton2"));
    clear->setAccessibleName(clear->text());
    onSignal(clear, &QPushButton::clicked, this, [this] { bsSkinButton2Click(); });
    row->addWidget(clear);
    row->addStretch(1);
    scroller->setWidget(inputs);
    auto* close = new QToolButton(sucha_);
    close->setObjectName(QStringLiteral("bsSkinSpeedButton10"));
    close->setIcon(ledgerIcon("guanbi"));
    close->setIconSize(QSize(12, 12));
    close->setAccessibleName(QStringLiteral("关闭速查"));
    close->setToolTip(QStringLiteral("关闭速查"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::StrongFocus);
    onSignal(close, &QToolButton::clicked, this, [this] { bsSkinSpeedButton10Click(); });
    outer->addWidget(close);

    // The panel's default button: Enter anywhere in the panel runs the search, except on a
    // button that has the focus, which Enter presses as in a dialog.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), sucha_);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        onSignal(shortcut, &QShortcut::activated, this, [this] {
            if (auto* focused = qobject_cast<QAbstractButton*>(sucha_->focusWidget()))
                focused->click();
            else
                bsSkinButton1Click();
        });
    }
    sucha_->hide();
    return sucha_;
}

QWidget* LedgerFrame::buildHeaderStrip()
{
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
        value->setAccessibleName(QString::fromUtf8(captions[i]).trimmed().chopped(1));
        value->setProperty("caption", value->accessibleName());
        value->setMinimumWidth(110);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setStyleSheet(QStringLiteral("color: %1;").arg((i < 3 ? kGreen : kRed).name()));
        lines->addWidget(caption, i / 3, (i % 3) * 2);
        lines->addWidget(value, i / 3, (i % 3) * 2 + 1);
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
    onSignal(out, &QToolButton::clicked, this, &LedgerFrame::exportClick);
    QToolButton* in = toolButton(panel, "btnImport", QStringLiteral("导 入"), "daoru");
    in->setToolTip(QStringLiteral("从 CSV 文件或 Excel 工作簿导入收支记录到当前账本"));
    onSignal(in, &QToolButton::clicked, this, &LedgerFrame::importClick);
    exchange->addWidget(out);
    exchange->addWidget(in);
    row->addLayout(exchange);
    return panel;
}

void LedgerFrame::bindData(SqliteStore* data)
{
    data_ = data;
    store_ = data;
    onSignal(store_, &Store::booksChanged, this, [this] { showBookName(); });
    // Another book is current: its records and totals; a record was written: the list as it
    // was selected, read again, and the totals.
    onSignal(store_, &Store::currentBookChanged, this, [this] {
        showBookName();
        reloadLedger();
        refreshTotals();
        if (!sucha_->isHidden()) // read when the panel opens otherwise
            fillYears();
    });
    // The store has read the list again by then.
    onSignal(store_, &Store::recordsChanged, this, [this] {
        refreshTotals();
        if (!sucha_->isHidden()) // read when the panel opens otherwise
            fillYears();
    });

    showTotals({});

    bindLookup(summary_, PickList::Summaries);
    bindLookup(counterparty_, PickList::Counterparties);
    PickListCompleter::install(summary_->lineEdit(), store_, PickList::Summaries);
    PickListCompleter::install(counterparty_->lineEdit(), store_, PickList::Counterparties);
    bindGrid();
}

void LedgerFrame::bindLookup(QComboBox* combo, PickList list)
{
    combo->setModel(new QStringListModel(combo));
    combo->setModelColumn(0);
    combo->setCurrentIndex(-1);
    // A list read again must not replace what the user typed or picked.
    QAbstractItemModel* model = combo->model();
    onSignal(model, &QAbstractItemModel::modelAboutToBeReset, combo,
             [combo] { combo->setProperty("keptText", combo->currentText()); });
    onSignal(model, &QAbstractItemModel::modelReset, combo, [combo] {
        combo->setCurrentIndex(-1);
        combo->setEditText(combo->property("keptText").toString());
    });
    // Read when the panel opens otherwise.
    const auto follow = [this, combo, list] {
        if (!sucha_->isHidden())
            fillLookup(combo, list);
    };
    PickItemList* items = store_->pickItems(list);
    onSignal(items, &QAbstractItemModel::modelReset, combo, follow);
    onSignal(items, &QAbstractItemModel::dataChanged, combo, follow);
    onSignal(items, &QAbstractItemModel::rowsRemoved, combo, follow);
}

void LedgerFrame::fillLookup(QComboBox* combo, PickList list)
{
    auto* model = static_cast<QStringListModel*>(combo->model());
    const QStringList texts = store_->pickTexts(list);
    if (texts != model->stringList())
        model->setStringList(texts);
}

void LedgerFrame::bindGrid()
{
    model_ = store_->ledger();
    model_->setColumns(ledgerColumns(), plainTitles());
    grid_->setModel(model_);
    for (int i = 0; i < int(std::size(kWidths)); ++i)
        grid_->setColumnWidth(i, kWidths[i]);
    // A list read again starts on its first record, as the actions take the current one.
    onSignal(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->rowCount() > 0)
            grid_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    placeHeaderStrip();
}

void LedgerFrame::showTotals(const BookTotals& totals)
{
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
    const QModelIndex current = grid_->selectionModel() ? grid_->selectionModel()->currentIndex() : QModelIndex();
    return model_->recordAt(current.isValid() ? current.row() : 0);
}

void LedgerFrame::placeHeaderStrip()
{
    if (!grid_ || !headerStrip_)
        return;
    const QHeaderView* h = grid_->horizontalHeader();
    const int offset = grid_->viewport()->mapTo(this, QPoint(0, 0)).x() - headerStrip_->x();
    auto span = [&](QLabel* label, int from, int to) {
        const int left = h->sectionViewportPosition(from);
        const int right = h->sectionViewportPosition(to) + h->sectionSize(to);
        label->setGeometry(offset + left, 0, std::max(0, right - left), headerStrip_->height());
    };
    span(stripCash_, 0, 4);
    span(stripIncome_, 5, 7);
    span(stripExpense_, 8, 10);
}

void LedgerFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeHeaderStrip();
}

bool LedgerFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            bsSkinDBGrid1DblClick();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            for (QComboBox* c : {category_, summary_, counterparty_, year_, month_}) {
                if (watched == c->view()) {
                    event->accept(); // the key goes on to the drop-down, which closes
                    return true;
                }
            }
        }
        return QFrame::eventFilter(watched, event);
    });
}

QString LedgerFrame::currentBookId() const
{
    return store_ ? store_->currentBook().id : QString();
}

QString LedgerFrame::currentBookName() const
{
    return store_ ? store_->currentBook().name : QString();
}

void LedgerFrame::openCurrentBook()
{
    data_->openCurrentBook();
    showBookName();
}

void LedgerFrame::showBookName()
{
    bookName_->setFullText(currentBookName());
}

void LedgerFrame::reloadLedger()
{
    store_->listRecords(currentBookId());
}

void LedgerFrame::refreshTotals()
{
    showTotals(store_->bookTotals(currentBookId()));
}

void LedgerFrame::resetTitles()
{
    if (model_)
        model_->setColumns(ledgerColumns(), plainTitles());
}

void LedgerFrame::showLedger()
{
    dialogs_.main->showFrame(this);
    reloadLedger();
    resetTitles();
}

QString LedgerFrame::emptyListMessage()
{
    return QStringLiteral("此账本无收支记录,请先新增收入\\支出记录。");
}

bool LedgerFrame::ledgerIsEmpty() const
{
    return !model_ || model_->rowCount() == 0;
}

void LedgerFrame::bsSkinSpeedButton1Click()
{
    dialogs_.newBook->exec();
}

void LedgerFrame::bsSkinStdLabel1Click()
{
    dialogs_.switchBook->setBannerText(currentBookName());
    dialogs_.switchBook->exec();
}

void LedgerFrame::bsSkinSpeedButton2Click()
{
    dialogs_.newIncome->openFor(currentBookId());
}

void LedgerFrame::bsSkinSpeedButton3Click()
{
    dialogs_.newExpense->openFor(currentBookId());
}

void LedgerFrame::bsSkinSpeedButton12Click()
{
    if (ledgerIsEmpty()) {
        messages::information(emptyListMessage());
        return;
    }
    dialogs_.details->openFor(currentRecord());
}

void LedgerFrame::bsSkinSpeedButton5Click()
{
    if (ledgerIsEmpty()) {
        messages::information(emptyListMessage());
        return;
    }
    const Record r = currentRecord();
    if (r.category == kIncome)
        dialogs_.editIncome->openFor(r);
    else if (r.category == kExpense)
        dialogs_.editExpense->openFor(r);
}

void LedgerFrame::bsSkinSpeedButton6Click()
{
    if (ledgerIsEmpty()) {
        messages::information(emptyListMessage());
        return;
    }
    if (!messages::question(QStringLiteral("删除确认"), QStringLiteral("您确定要删除此记录吗?此操作不可恢复")))
        return;
    requireDone(store_->deleteRecord(currentRecord().id));
    // After a delete the ledger shows the whole book again, whatever was searched.
    reloadLedger();
}

void LedgerFrame::bsSkinSpeedButton7Click()
{
    fillYears();
    fillLookup(summary_, PickList::Summaries);
    fillLookup(counterparty_, PickList::Counterparties);
    sucha_->setVisible(true);
}

void LedgerFrame::fillYears()
{
    // The years of the book's records and this year, newest first; what was typed or chosen stays.
    QVector<int> years = data_->reportYears({false, currentBookId()});
    const int thisYear = QDate::currentDate().year();
    if (!years.contains(thisYear))
        years.append(thisYear);
    std::sort(years.begin(), years.end(), std::greater<>());
    QStringList items{QString()};
    for (int y : years)
        items << QString::number(y);
    QStringList shown;
    for (int i = 0; i < year_->count(); ++i)
        shown << year_->itemText(i);
    if (shown == items)
        return;
    const QString kept = year_->currentText();
    year_->clear();
    year_->addItems(items);
    year_->setCurrentIndex(-1);
    year_->setEditText(kept);
}

void LedgerFrame::bsSkinSpeedButton10Click()
{
    sucha_->setVisible(false);
}

QString LedgerFrame::datePattern(const QString& year, const QString& month)
{
    QString m = month;
    m.remove(QLatin1Char(' '));
    if (m.isEmpty())
        return year;
    bool ok = false;
    const int n = m.toInt(&ok);
    if (ok && n >= 0 && n < 10)
        m = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return year + QLatin1Char('-') + m + QLatin1Char('-');
}

void LedgerFrame::bsSkinButton1Click()
{
    store_->searchRecords(currentBookId(),
                          {category_->currentText(), datePattern(year_->currentText(), month_->currentText()),
                           summary_->currentText(), counterparty_->currentText()});
}

void LedgerFrame::bsSkinButton2Click()
{
    for (QComboBox* c : {summary_, counterparty_, category_, year_, month_}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->clearEditText();
    }
    reloadLedger();
    refreshTotals();
}

void LedgerFrame::bsSkinSpeedButton4Click()
{
    reloadLedger();
    refreshTotals();
}

void LedgerFrame::bsSkinDBGrid1TitleClick(int column)
{
    const QVector<RecordField> columns = model_->columns();
    // Nothing happens while no rows were read.
    if (column < 0 || column >= columns.size() || !model_->isListed())
        return;
    model_->sortByField(columns[column], SortFlag == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    SortFlag = SortFlag == 0 ? 1 : 0;
}

void LedgerFrame::bsSkinDBGrid1DblClick()
{
    bsSkinSpeedButton12Click();
}

void LedgerFrame::bsSkinSpeedButton9Click()
{
    if (ledgerIsEmpty()) {
        messages::information(emptyListMessage());
        return;
    }
    report::Report r(QStringLiteral("print/ab.json"));
    r.setParameter(QStringLiteral("zbm"), currentBookName() + QStringLiteral(" 的明细收支记录"));
    static const char* const params[6] = {"shouru", "yishou", "yingshou", "zhichu", "yifu", "yingfu"};
    for (int i = 0; i < 6; ++i)
        r.setParameter(QString::fromLatin1(params[i]), totals_[i]->text());
    r.execute(*model_);
}

void LedgerFrame::bsSkinSpeedButton8Click()
{
    dialogs_.help->exec();
}

void LedgerFrame::exportClick()
{
    if (ledgerIsEmpty()) {
        messages::information(emptyListMessage());
        return;
    }
    ExportTable table;
    table.title = currentBookName().isEmpty() ? QStringLiteral("收支记录") : currentBookName();
    table.setRecordColumns(ledgerColumns(), plainTitles());
    table.setRowsFrom(*model_, ledgerColumns());
    // The whole book's totals, as printing shows them but exact, as the sums give them.
    const BookTotals& t = bookTotals_;
    table.totals = ExportTable::sixTotals({t.incomeTotal, t.received, t.receivable, t.expenseTotal, t.paid, t.payable});
    exchange::exportTable(this, table, currentBookName());
}

void LedgerFrame::importClick()
{
    const QString book = currentBookId();
    if (book.isEmpty()) {
        messages::information(QStringLiteral("没有当前账本，请先新建或切换账本。"));
        return;
    }
    const QString file =
        report::chooseOpenFile(this, exchange::lastFolder(), QStringLiteral("导入收支记录"),
                               QStringLiteral("表格文件 (*.csv *.txt *.xlsx *.xls);;CSV 文件 (*.csv *.txt);;"
                                              "Excel 工作簿 (*.xlsx *.xls);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    exchange::rememberFolder(file);
    if (const auto dialog = ImportDialog::open(data_, book, currentBookName(), file, this))
        dialog->exec();
}
