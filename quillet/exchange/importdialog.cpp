/*
 * Imports a CSV file or a workbook into one book. The file is read and split on a worker thread
 * under a cancellable progress dialog. ImportDialog then lets the user choose the encoding, the
 * header line and what each column means, and checks every line against the book again after each
 * change. PreviewModel shows the checked lines where they lie, and recheck also rebuilds the
 * category-word choices, the error list and the summary. A recognised payment or bank statement
 * replaces the column mapping with its own reading plus the user's counterparty summary rules. The
 * chosen lines are written through the store under a row progress, and the number written is
 * returned.
 */
#include "quillet/exchange/importdialog.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/store.h"
#include "quillet/core/systemreason.h"
#include "quillet/exchange/rowprogress.h"
#include "quillet/exchange/summaryrulesdialog.h"
#include "quillet/widgets/figuredelegate.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

using csvimport::CheckedLine;
using csvimport::Field;

// The lines as they will be stored, read straight from the checked lines (a file of 100,000
// lines is not copied into items).
class PreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The model only points at the checked lines and never owns them, so they must outlive its
    // use; the reset tells the view that every row may have changed.
    void setChecked(const csvimport::Checked* checked)
    {
        beginResetModel();
        checked_ = checked;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: no index has children, and there are no rows before setChecked.
        return parent.isValid() || !checked_ ? 0 : int(checked_->lines.size());
    }
    // Nine fixed columns, one for each header title below.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const QStringList titles = {
            QStringLiteral("行"),   QStringLiteral("状态"),      QStringLiteral("类别"),
            QStringLiteral("日期"), QStringLiteral("摘要"),      QStringLiteral("单位名称"),
            QStringLiteral("总额"), QStringLiteral("已收/已付"), QStringLiteral("应收/应付")};
        // titles.value gives an empty string for a section out of range, never an out-of-range
        // read.
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(section);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checked_ || !index.isValid())
            return {};
        const CheckedLine& l = checked_->lines[index.row()];
        // The status colour goes by errors first, then duplicate, then skipped, else importable,
        // so a duplicate line with errors gets the error colour.
        if (role == Qt::ForegroundRole && index.column() == 1)
            return QColor(!l.errors.isEmpty()               ? 0xc01818
                          : l.duplicate                     ? 0xa06000
                          : l.skip != csvimport::Skip::None ? 0x606060
                                                            : 0x1a7f1a);
        if (role == Qt::ToolTipRole && !l.errors.isEmpty())
            return l.errors.join(QLatin1Char('\n'));
        // The amounts as the ledger's grid shows them: right-aligned, two decimals.
        if (role == Qt::TextAlignmentRole && index.column() >= 6)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The record is asked for on every display call rather than stored, so only the cells a
        // view draws cost any work.
        const csvimport::Record r = checked_->record(l);
        switch (index.column()) {
        case 0:
            return l.line;
        case 1:
            // The status text goes by a different order from the colour: a totals row first, then
            // errors, skip reason, duplicate, else importable.
            return l.totals                          ? QStringLiteral("合计行，跳过")
                   : !l.errors.isEmpty()             ? QStringLiteral("有错误")
                   : l.skip != csvimport::Skip::None ? csvimport::skipText(l.skip)
                   : l.duplicate                     ? QStringLiteral("重复")
                                                     : QStringLiteral("可导入");
        case 2:
            return QString::fromStdString(r.category);
        case 3:
            return QString::fromStdString(r.date);
        case 4:
            return QString::fromStdString(r.summary);
        case 5:
            return QString::fromStdString(r.counterparty);
        case 6:
            return shownAmount(QString::fromStdString(r.total));
        case 7:
            return shownAmount(QString::fromStdString(r.settled));
        case 8:
            return shownAmount(QString::fromStdString(r.outstanding));
        }
        return {};
    }

private:
    const csvimport::Checked* checked_ = nullptr;
};

namespace {

// Files over 16 MiB (16 × 1024 × 1024 bytes) show the progress at once.
constexpr qint64 kShowAtOnceBytes = 16 * 1024 * 1024;

// Reads and splits the file in a thread of its own while this thread shows the progress with
// 取消 and goes on answering: a slow disk, a file that never ends or a large one cannot hold the
// window. Nothing when cancelled; what the read threw is thrown here. A cancelled read is left to
// end by itself (a read from a hung network disk may never return), its result then dropped.
std::optional<csvimport::File> readInBackground(QWidget* parent, const QString& path, csvimport::Encoding encoding)
{
    // The state is shared through a shared_ptr because the detached thread may outlive this
    // function after a cancel. The flags and counts are atomic since this thread polls them; file
    // and error are written only by the reader before finished is set.
    struct State {
        std::atomic<bool> cancel{false};
        std::atomic<bool> finished{false};
        std::atomic<qint64> done{0}, total{0};
        std::optional<csvimport::File> file;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    std::thread([state, path, encoding] {
        try {
            // The callback returns false once cancel is set, which is how a cancel reaches the
            // read; done and total feed the progress bar.
            state->file = csvimport::readFile(path, encoding, [&s = *state](qint64 done, qint64 total) {
                s.done = done;
                s.total = total;
                return !s.cancel;
            });
        } catch (...) {
            state->error = std::current_exception();
        }
        // finished is set last, after file or error is stored, so once this thread sees it true it
        // may read them.
        state->finished = true;
    }).detach();

    // The range is counted in thousandths of the file so byte counts beyond int still fit: done
    // 3,000,000,000 of total 6,000,000,000 sets 500.
    QProgressDialog progress(QStringLiteral("正在读取“%1”…").arg(QFileInfo(path).fileName()), QStringLiteral("取消"), 0,
                             1000, parent);
    progress.setWindowTitle(QStringLiteral("导入"));
    progress.setWindowModality(Qt::WindowModal);
    // With INT_MAX the dialog never shows itself by its own estimate; only the size check and the
    // clock below show it.
    progress.setMinimumDuration(INT_MAX); // shown by the clock below, not by an estimate
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // A large file shows it at once (reading and splitting it takes a while on any disk); others
    // once they have taken half a second.
    if (QFileInfo(path).size() > kShowAtOnceBytes)
        progress.show();
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // Every 10 ms the poll ends the loop when the read finishes or is cancelled, shows the dialog
    // once kMomentMs has passed, and moves the bar.
    onSignal(&poll, &QTimer::timeout, &loop, [&] {
        if (state->finished || progress.wasCanceled()) {
            loop.quit();
            return;
        }
        if (!progress.isVisible() && clock.elapsed() >= RowProgress::kMomentMs) {
            progress.show();
            // Quitting lets the while below start the loop again with user input allowed, now that
            // 取消 is visible.
            loop.quit(); // on with the keys and the mouse, for 取消
        }
        const qint64 total = state->total;
        if (progress.isVisible() && total > 0)
            progress.setValue(int(state->done * 1000 / total));
    });
    poll.start(10);
    // Until the progress shows, what the user types and clicks waits: nothing else starts meanwhile.
    while (!state->finished && !progress.wasCanceled())
        loop.exec(progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    // Reaching this point with the read unfinished means 取消: the reader is told to stop, and its
    // copy of the shared state keeps it alive until it ends.
    if (!state->finished) {
        state->cancel = true;
        return std::nullopt;
    }
    progress.close();
    // An exception thrown by the reader is rethrown here, on the caller's thread, where the usual
    // error handling catches it.
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(state->file);
}

// The order matches the encoding combo's items, so a combo index picks the encoding: 0 automatic,
// 1 UTF-8, 2 GB18030.
const csvimport::Encoding kChoices[] = {csvimport::Encoding::Automatic, csvimport::Encoding::Utf8,
                                        csvimport::Encoding::Gb18030};

} // namespace

// Returns the number of records written: 0 when the read is cancelled or the dialog is closed
// without importing.
int ImportDialog::importFile(Store* store, const QString& bookId, const QString& bookName, const QString& file,
                             QWidget* parent)
{
    // The file first: one that is no regular file or too large is refused before the book's
    // records are read.
    std::optional<csvimport::File> parsed = readInBackground(parent, file, csvimport::Encoding::Automatic);
    if (!parsed)
        return 0;
    // The parsed file is moved into the dialog, which owns it from then on and may replace it when
    // the encoding changes.
    ImportDialog dialog(store, bookId, bookName, file, std::move(*parsed), parent);
    dialog.exec();
    return dialog.imported_;
}

ImportDialog::ImportDialog(Store* store, const QString& bookId, const QString& bookName, const QString& file,
                           csvimport::File parsed, QWidget* parent)
    : QDialog(parent), store_(store), bookId_(bookId), bookName_(bookName), file_(file), parsed_(std::move(parsed))
{
    setObjectName(QStringLiteral("importDialog"));
    setWindowTitle(QStringLiteral("导入收支记录"));
    // It starts no larger than the smallest screen the windows are made for (a 1280 by 900 laptop
    // at 150 % is 853 by 600); the preview grows with the window when the user makes it larger.
    resize(800, 540);
    auto* layout = new QVBoxLayout(this);

    auto* where =
        new QLabel(QStringLiteral("导入到账本“%1”，文件：%2").arg(bookName, QDir::toNativeSeparators(file)), this);
    where->setWordWrap(true);
    layout->addWidget(where);

    auto* options = new QHBoxLayout;
    auto* encodingLabel = new QLabel(QStringLiteral("文字编码(&E):"), this);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("encoding"));
    encoding_->addItems({QStringLiteral("自动识别"), QStringLiteral("UTF-8"), QStringLiteral("GB18030 (GBK)")});
    encoding_->setAccessibleName(QStringLiteral("文字编码"));
    encodingLabel->setBuddy(encoding_);
    // A workbook's texts are Unicode whatever is chosen.
    encoding_->setEnabled(parsed_.format == csvimport::Format::Csv);
    encodingLabel->setEnabled(encoding_->isEnabled());
    header_ = new QCheckBox(QStringLiteral("第一行是标题(&H)"), this);
    header_->setObjectName(QStringLiteral("firstLineIsHeader"));
    header_->setChecked(true);
    skipDuplicates_ = new QCheckBox(QStringLiteral("跳过账本中已有的相同记录(&S)"), this);
    skipDuplicates_->setObjectName(QStringLiteral("skipDuplicates"));
    skipDuplicates_->setChecked(true);
    options->addWidget(encodingLabel);
    options->addWidget(encoding_);
    options->addSpacing(16);
    options->addWidget(header_);
    options->addSpacing(16);
    options->addWidget(skipDuplicates_);
    options->addStretch(1);
    layout->addLayout(options);

    // A statement of a payment app or a bank is read by its own rules: what it is, and the
    // user's rules for its counterparties.
    auto* statementGroup = new QGroupBox(QStringLiteral("账单"), this);
    // Kept so buildMapping can show this group for statements and the column mapping for tables.
    statementGroup_ = statementGroup;
    auto* statementLayout = new QHBoxLayout(statementGroup);
    statementText_ = new QLabel(statementGroup);
    statementText_->setObjectName(QStringLiteral("statementKind"));
    statementText_->setWordWrap(true);
    makeRule_ = new QPushButton(QStringLiteral("按单位定摘要(&R)…"), statementGroup);
    makeRule_->setObjectName(QStringLiteral("btnMakeRule"));
    makeRule_->setAccessibleName(QStringLiteral("按单位定摘要"));
    makeRule_->setToolTip(QStringLiteral("选中预览中的一行，以后这个单位的记录都用你定的摘要"));
    auto* rules = new QPushButton(QStringLiteral("已记住的规则(&M)…"), statementGroup);
    rules->setObjectName(QStringLiteral("btnRules"));
    rules->setAccessibleName(QStringLiteral("已记住的规则"));
    statementLayout->addWidget(statementText_, 1);
    statementLayout->addWidget(makeRule_);
    statementLayout->addWidget(rules);
    layout->addWidget(statementGroup);

    auto* mappingGroup = new QGroupBox(QStringLiteral("各列的内容"), this);
    mappingGroup_ = mappingGroup;
    auto* mappingLayout = new QVBoxLayout(mappingGroup);
    auto* scroll = new QScrollArea(mappingGroup);
    scroll->setWidgetResizable(true);
    // A fixed height keeps the dialog's size; the column grid scrolls when a file has more columns
    // than fit.
    scroll->setFixedHeight(96);
    mappingBox_ = new QWidget(scroll);
    mappingGrid_ = new QGridLayout(mappingBox_);
    scroll->setWidget(mappingBox_);
    mappingLayout->addWidget(scroll);
    auto* categoryRow = new QHBoxLayout;
    auto* fixedLabel = new QLabel(QStringLiteral("没有类别列时(&C):"), mappingGroup);
    fixedCategory_ = new QComboBox(mappingGroup);
    fixedCategory_->setObjectName(QStringLiteral("fixedCategory"));
    fixedCategory_->addItems(
        {QStringLiteral("按填写的金额列判断"), QStringLiteral("全部是收入"), QStringLiteral("全部是支出")});
    fixedCategory_->setAccessibleName(QStringLiteral("没有类别列时"));
    fixedLabel->setBuddy(fixedCategory_);
    categoryRow->addWidget(fixedLabel);
    categoryRow->addWidget(fixedCategory_);
    categoryRow->addStretch(1);
    mappingLayout->addLayout(categoryRow);
    wordsBox_ = new QWidget(mappingGroup);
    wordsGrid_ = new QGridLayout(wordsBox_);
    wordsGrid_->setContentsMargins(0, 0, 0, 0);
    mappingLayout->addWidget(wordsBox_);
    layout->addWidget(mappingGroup);

    model_ = new PreviewModel(this);
    preview_ = new QTableView(this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setAccessibleName(QStringLiteral("导入预览"));
    preview_->setModel(model_);
    preview_->setItemDelegate(new FigureDelegate(preview_));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->verticalHeader()->hide();
    preview_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    preview_->verticalHeader()->setDefaultSectionSize(22);
    preview_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(preview_, 3);

    auto* errorsLabel = new QLabel(QStringLiteral("不能导入的行(&L):"), this);
    errors_ = new QPlainTextEdit(this);
    errors_->setObjectName(QStringLiteral("errors"));
    errors_->setAccessibleName(QStringLiteral("不能导入的行"));
    errors_->setReadOnly(true);
    // At most 100,000 lines are kept in the pane; beyond that the oldest are dropped.
    errors_->setMaximumBlockCount(100000);
    errorsLabel->setBuddy(errors_);
    layout->addWidget(errorsLabel);
    layout->addWidget(errors_, 1);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    import_ = new QPushButton(QStringLiteral("导  入"), this);
    import_->setObjectName(QStringLiteral("btnImport"));
    import_->setDefault(true);
    import_->setAccessibleName(QStringLiteral("导入"));
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAccessibleName(QStringLiteral("取消"));
    buttons->addWidget(import_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    onSignal(import_, &QPushButton::clicked, this, &ImportDialog::onImportClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    onSignal(encoding_, &QComboBox::currentIndexChanged, this, &ImportDialog::encodingChosen);
    onSignal(header_, &QCheckBox::toggled, this, [this] { recheck(); });
    onSignal(skipDuplicates_, &QCheckBox::toggled, this, [this] { recheck(); });
    onSignal(fixedCategory_, &QComboBox::currentIndexChanged, this, [this] { recheck(); });
    onSignal(makeRule_, &QPushButton::clicked, this, &ImportDialog::onMakeRuleClicked);
    onSignal(rules, &QPushButton::clicked, this, &ImportDialog::onRulesClicked);
    // A rule is made per counterparty, so the button works only on a row whose column 5 is not
    // empty.
    onSignal(preview_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const QModelIndex at = preview_->currentIndex();
        makeRule_->setEnabled(at.isValid() && !model_->index(at.row(), 5).data().toString().isEmpty());
    });

    // buildMapping must run first: recheck reads the column combos and the statement kind it sets
    // up.
    buildMapping();
    recheck();
}

void ImportDialog::encodingChosen()
{
    // std::max keeps the index at 0 or more when the combo reports -1 for no selection.
    const int chosen = std::max(0, encoding_->currentIndex());
    // A read cancelled or failed leaves the lines shown, and the choice they were read with.
    auto back = qScopeGuard([this] {
        // Signals are blocked so that putting the old choice back does not start another read.
        const QSignalBlocker block(encoding_);
        encoding_->setCurrentIndex(encodingShown_);
    });
    std::optional<csvimport::File> parsed = readInBackground(this, file_, kChoices[chosen]);
    if (!parsed)
        return;
    back.dismiss();
    // The shown encoding is recorded only after a successful read, for the guard to restore next
    // time.
    encodingShown_ = chosen;
    parsed_ = std::move(*parsed);
    // A new encoding can change the first line's fields, so the mapping is rebuilt before the
    // lines are checked again.
    buildMapping();
    recheck();
}

void ImportDialog::buildMapping()
{
    // The old column combos and every item left in the grid, labels included, go before the new
    // file's columns are laid out.
    qDeleteAll(columns_);
    columns_.clear();
    while (QLayoutItem* item = mappingGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Whether the file is a statement decides which controls show; header and duplicate options
    // apply only to tables.
    statement_ = csvimport::recogniseStatement(parsed_);
    statementGroup_->setVisible(statement_.isStatement());
    mappingGroup_->setVisible(!statement_.isStatement());
    header_->setVisible(!statement_.isStatement());
    skipDuplicates_->setVisible(!statement_.isStatement());
    if (statement_.isStatement())
        statementText_->setText(
            QStringLiteral(
                "这是%1（标题在第%2行）：收入或支出按账单的收/支、借贷或金额的正负判断，不计收支和未成功的交易跳过，"
                "每笔交易只导入一次，导入的记录都已结清。")
                .arg(csvimport::statementName(statement_.kind))
                .arg(parsed_.lines.value(statement_.titleLine).number));
    // The first line's fields name the columns, and their number sets how many combos are made; a
    // column with no guess starts as Ignore.
    const QStringList first = parsed_.fields(0);
    const QVector<Field> guess = csvimport::guessMapping(first);
    const QVector<Field> fields = csvimport::allFields();
    for (int i = 0; i < first.size(); ++i) {
        QString shown = first[i].simplified();
        // A long title is cut for the label: one of 20 characters shows its first 12 and "…".
        if (shown.size() > 12)
            shown = shown.left(12) + QStringLiteral("…");
        auto* label = new QLabel(QStringLiteral("第%1列 %2").arg(i + 1).arg(shown), mappingBox_);
        auto* combo = new QComboBox(mappingBox_);
        combo->setObjectName(QStringLiteral("column%1").arg(i + 1));
        combo->setAccessibleName(QStringLiteral("第%1列（%2）的内容").arg(i + 1).arg(shown));
        // Each item carries its Field as an int, which mapping() reads back, so the order of
        // fields in the list does not matter.
        for (Field f : fields)
            combo->addItem(csvimport::fieldTitle(f), int(f));
        combo->setCurrentIndex(int(fields.indexOf(guess.value(i, Field::Ignore))));
        label->setBuddy(combo);
        mappingGrid_->addWidget(label, 0, i);
        mappingGrid_->addWidget(combo, 1, i);
        columns_ << combo;
        onSignal(combo, &QComboBox::currentIndexChanged, this, [this] { recheck(); });
    }
    // A file without titles the program knows starts as data, not as a header.
    header_->blockSignals(true);
    // The header box is checked when at least one title was recognised; five columns all guessed
    // as Ignore leave it unchecked. Signals are blocked because the caller runs recheck itself.
    header_->setChecked(guess.count(Field::Ignore) < guess.size());
    header_->blockSignals(false);
}

csvimport::Mapping ImportDialog::mapping() const
{
    csvimport::Mapping m;
    for (const QComboBox* c : columns_)
        m.columns << Field(c->currentData().toInt());
    m.firstLineIsHeader = header_->isChecked();
    const int fixed = fixedCategory_->currentIndex();
    // Index 0 leaves fixedCategory empty, so income or expense is decided by which amount column
    // is filled.
    m.fixedCategory = fixed == 1 ? QStringLiteral("收入") : fixed == 2 ? QStringLiteral("支出") : QString();
    m.categoryWords = categoryWords_;
    m.statement = statement_;
    // rules_ is dereferenced only for a statement, and recheck loads it before calling mapping().
    if (statement_.isStatement())
        m.summaryRules = *rules_;
    return m;
}

void ImportDialog::recheck()
{
    // What the book holds is read when first needed, and only what the file is checked against:
    // a statement's trades and the user's rules, or every record of the book for a table.
    const bool statement = statement_.isStatement();
    // The book's data is read once and kept in optional members, so later rechecks reuse it
    // without going back to the store.
    if (statement && !trades_)
        trades_ = store_->importedTrades(bookId_);
    if (statement && !rules_)
        loadRules();
    if (!statement && !existing_)
        existing_ = store_->recordKeys(bookId_);
    const csvimport::Mapping m = mapping();
    // The fixed category only matters when no column is mapped to Category.
    fixedCategory_->setEnabled(!m.columns.contains(Field::Category));
    // An empty set is passed for the side that does not apply: a table is checked against the
    // book's records, a statement against the trades already imported.
    static const csvimport::RecordKeys none;
    checked_ = csvimport::check(parsed_, m, statement ? none : *existing_, statement ? *trades_ : none);
    // checked_ is replaced in place, so the model's pointer to it stays valid; the reset then
    // shows the new lines.
    model_->setChecked(&checked_);
    preview_->resizeColumnsToContents();

    // Words of the category column the program does not know: the user says what each means.
    while (QLayoutItem* item = wordsGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList words = checked_.categoryWordsUnknown;
    // Words the user has already answered stay in the list even after they stop being unknown, so
    // their choice can still be changed; only the first 20 in sorted order get a combo.
    for (auto it = categoryWords_.cbegin(); it != categoryWords_.cend(); ++it)
        if (!words.contains(it.key()))
            words << it.key();
    std::sort(words.begin(), words.end());
    for (int i = 0; i < words.size() && i < 20; ++i) {
        const QString word = words[i];
        auto* label = new QLabel(QStringLiteral("类别“%1”是(&%2):").arg(word).arg(i + 1), wordsBox_);
        auto* combo = new QComboBox(wordsBox_);
        combo->setObjectName(QStringLiteral("word%1").arg(i + 1));
        combo->setAccessibleName(QStringLiteral("类别“%1”是").arg(word));
        combo->addItems({QStringLiteral("（不导入）"), QStringLiteral("收入"), QStringLiteral("支出")});
        combo->setCurrentText(categoryWords_.value(word, QStringLiteral("（不导入）")));
        label->setBuddy(combo);
        // Four label and combo pairs per row: the sixth word, i = 5, goes to row 1, columns 2 and
        // 3.
        wordsGrid_->addWidget(label, i / 4, (i % 4) * 2);
        wordsGrid_->addWidget(combo, i / 4, (i % 4) * 2 + 1);
        onSignal(combo, &QComboBox::currentIndexChanged, this, [this, word, combo](int index) {
            // Choosing （不导入） forgets the word; any other choice stores 收入 or 支出 for it.
            if (index == 0)
                categoryWords_.remove(word);
            else
                categoryWords_.insert(word, combo->currentText());
            // recheck runs later rather than here, because it deletes this very combo while its
            // signal is still being delivered.
            later(this, [this] { recheck(); });
        });
    }

    QStringList lines;
    // A problem with the whole file is listed first, then one description for each line with
    // errors.
    if (!checked_.fileProblem.isEmpty())
        lines << checked_.fileProblem;
    for (const CheckedLine& l : checked_.lines)
        if (!l.errors.isEmpty())
            lines << csvimport::describe(l);
    errors_->setPlainText(lines.join(QLatin1Char('\n')));

    // The count depends on the skip-duplicates box, and import is possible only when at least one
    // line would be written.
    const int toWrite = int(csvimport::toImport(checked_, skipDuplicates_->isChecked()).size());
    import_->setEnabled(toWrite > 0);
    // The model reset clears the current row, so the rule button waits for the user to pick a row
    // again.
    makeRule_->setEnabled(false);
    // What the lines were read from: a CSV text in its encoding, or a workbook.
    const QString source = parsed_.format == csvimport::Format::Csv
                               ? csvimport::encodingName(parsed_.encoding) + QStringLiteral(" 编码")
                               : QStringLiteral("Excel 工作簿");
    if (statement_.isStatement()) {
        summary_->setText(
            QStringLiteral("%1（%2）：可导入 %3 条记录；跳过 %4 行（其中已导入过 %5 行）；有错误 %6 行（不导入）。")
                .arg(csvimport::statementName(statement_.kind), source)
                .arg(toWrite)
                .arg(checked_.skipped)
                .arg(checked_.duplicates)
                .arg(checked_.errors + (checked_.fileProblem.isEmpty() ? 0 : 1)));
        return;
    }
    summary_->setText(
        QStringLiteral("%1：可导入 %2 条记录；重复 %3 行%4；有错误 %5 行（不导入）。")
            .arg(source)
            .arg(toWrite)
            .arg(checked_.duplicates)
            .arg(skipDuplicates_->isChecked() ? QStringLiteral("（跳过）") : QStringLiteral("（照样导入）"))
            .arg(checked_.errors + (checked_.fileProblem.isEmpty() ? 0 : 1)));
}

void ImportDialog::loadRules()
{
    // Read again after rules are added or edited, so the next recheck applies them.
    rules_ = store_->summaryRules();
}

void ImportDialog::onMakeRuleClicked()
{
    const QModelIndex at = preview_->currentIndex();
    if (!at.isValid())
        return;
    // The rule dialog starts from the counterparty and summary the preview shows in columns 5 and
    // 4.
    const QString counterparty = model_->index(at.row(), 5).data().toString();
    const QString summary = model_->index(at.row(), 4).data().toString();
    const std::optional<csvimport::SummaryRule> rule = SummaryRuleDialog::ask(counterparty, summary, this);
    if (!rule)
        return;
    requireDone(store_->saveSummaryRule(*rule));
    loadRules();
    recheck();
}

void ImportDialog::onRulesClicked()
{
    // Rules are reloaded after the list closes whatever the user did in it, since any of them may
    // have changed.
    SummaryRulesDialog list(store_, this);
    list.exec();
    loadRules();
    recheck();
}

void ImportDialog::onImportClicked()
{
    const QVector<const csvimport::CheckedLine*> records = csvimport::toImport(checked_, skipDuplicates_->isChecked());
    if (records.isEmpty())
        return;
    // Counted the same way as in the summary, so the question and the summary give the same
    // number.
    const int bad = checked_.errors + (checked_.fileProblem.isEmpty() ? 0 : 1);
    if (bad > 0 &&
        !messages::question(
            QStringLiteral("导入"),
            QStringLiteral("有 %1 处错误的行不会导入。\n是否导入其余 %2 条记录？").arg(bad).arg(records.size())))
        return;
    RowProgress progress(this, QStringLiteral("导入"), QStringLiteral("正在导入…"), int(records.size()));
    bool done = false;
    try {
        // The store is given the chosen lines with the checked result they point into; false means
        // the user cancelled the progress.
        done = store_->importRecords(bookId_, checked_, records, progress.stepper());
    } catch (const DbError& e) {
        const QString file = QDir::toNativeSeparators(file_);
        const QString message = e.message();
        // The store names its data file and what happened in Chinese already; the engine's bare
        // English gets a reason a person can act on before it.
        if (std::any_of(message.begin(), message.end(), [](QChar c) { return c.unicode() >= 0x80; }))
            throw QuilletError(
                QStringLiteral("无法把文件“%1”导入到账本“%2”，账本没有改变。\n%3").arg(file, bookName_, message));
        throw QuilletError(QStringLiteral("无法把文件“%1”导入到账本“%2”：%3。账本没有改变。")
                               .arg(file, bookName_, databaseReason(e.code(), message)));
    }
    progress.close();
    if (!done) {
        messages::information(QStringLiteral("已取消导入，账本没有改变。"));
        return;
    }
    // The count is kept before accept, because importFile reads it once exec returns.
    imported_ = int(records.size());
    accept();
    // The dialog is already closed by accept when this message appears.
    messages::information(QStringLiteral("已导入 %1 条记录到账本“%2”。").arg(imported_).arg(bookName_));
}
