/*
 * Shows the detail lines of one record in a grid, with their total, and offers buttons to add,
 * edit and delete lines. prepareFor stores the record's number, description and title. The next
 * show that the program triggers copies the description into the banner and calls reload, which
 * reads the lines and their total from the store. The store's detailsChanged signal also calls
 * reload, so the list follows every change made anywhere. Add and edit only emit signals for the
 * owner to open the line dialogs, while delete asks first and then calls the store directly.
 * prepareFor must run before the dialog is shown, since reload reads recordId_.
 */
#include "quillet/details/detaillinesdialog.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/money.h"
#include "quillet/core/schema.h"
#include "quillet/core/store.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/wheeltorow.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this file-level function.
static void initDetailsResources()
{
    // Registers the details resource so that the ":/details/icons/..." paths used for the button
    // icons resolve.
    Q_INIT_RESOURCE(details);
}

namespace {

// Pixel widths in the model's column order: category, date, summary, remark, amount.
constexpr int kWidths[] = {60, 100, 180, 140, 100};

QFont songFont(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixels);
    return f;
}

QPushButton* listButton(QWidget* parent, const char* name, const QString& caption, const char* icon, int x)
{
    // The icon path comes from the file name, so "tianjia" loads ":/details/icons/tianjia.svg".
    auto* b = new QPushButton(QIcon(QStringLiteral(":/details/icons/%1.svg").arg(QString::fromLatin1(icon))), caption,
                              parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setIconSize(QSize(16, 16));
    // Every list button is 90 by 26 px at y 20 in the group box; only x differs.
    b->setGeometry(x, 20, 90, 26);
    // Enter presses the focused button; with the focus on the list it presses nothing.
    b->setAutoDefault(true);
    return b;
}

} // namespace

// The lines of one record as the grid lists them: category, date, summary, remark, amount.
// A record has few lines, so they are read whole.
class DetailListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(QVector<Detail> lines)
    {
        // The whole list is replaced inside a reset, so views drop their selection and current
        // row, and reload selects a row again afterwards.
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }
    // Rows out of range, including the -1 of an invalid current index, give null. The pointer is
    // valid only until the next setLines.
    const Detail* lineAt(int row) const { return row >= 0 && row < lines_.size() ? &lines_[row] : nullptr; }

    // The table is flat: a valid parent has no children, so only the root reports rows and
    // columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const Detail* line = index.isValid() ? lineAt(index.row()) : nullptr;
        if (!line)
            return {};
        const bool amount = index.column() == kAmountColumn;
        // Amounts read as amounts: right-aligned, with two decimals.
        if (role == Qt::TextAlignmentRole)
            return amount ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        // Only display, edit and tooltip roles carry text; every other role, such as colours or
        // fonts, falls back to the view's defaults.
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
            return {};
        const DetailDraft& l = line->line;
        // The array order must match kWidths and the header titles; index.column() stays within 0
        // to 4 because columnCount is 5.
        const QString* texts[kColumns] = {&l.category, &l.date, &l.summary, &l.remark, &l.amount};
        const QString& v = *texts[index.column()];
        // A null field gives an empty variant, so the cell shows blank rather than going through
        // shownAmount.
        if (v.isNull())
            return {};
        // Display and tooltip show the amount through shownAmount, while the edit role keeps the
        // raw stored text.
        return amount && role != Qt::EditRole ? shownAmount(v) : v;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // titles.value returns an empty string for a section outside 0 to 4 rather than reading
        // out of range.
        static const QStringList titles = {QStringLiteral("类型"), QStringLiteral("日期"), QStringLiteral("摘要"),
                                           QStringLiteral("备注"), QStringLiteral("金额总计")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(section);
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    static constexpr int kColumns = 5;
    static constexpr int kAmountColumn = 4;
    QVector<Detail> lines_;
};

DetailLinesDialog::DetailLinesDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    initDetailsResources();
    setObjectName(QStringLiteral("mingxi"));
    setWindowTitle(QStringLiteral("记录明细"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The banner, group box and grid geometries below are all computed from this 661 by 331 size.
    setFixedSize(661, 331);

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("bsSkinPanel1"));
    banner->setGeometry(0, 0, 661, 64);
    auto* recordBox = new QGroupBox(QStringLiteral("您选中的记录"), banner);
    recordBox->setObjectName(QStringLiteral("bsSkinGroupBox2"));
    recordBox->setGeometry(8, 4, 645, 56);
    recordBox->setAccessibleName(recordBox->title());
    descriptionLabel_ = new QLabel(recordBox);
    descriptionLabel_->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    descriptionLabel_->setFont(songFont(12));
    descriptionLabel_->setStyleSheet(QStringLiteral("color: black;"));
    descriptionLabel_->setGeometry(12, 24, 621, 22);
    // Plain text keeps a summary that contains tags from being read as rich text.
    descriptionLabel_->setTextFormat(Qt::PlainText);
    descriptionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* linesBox = new QGroupBox(QStringLiteral("记录明细列表"), this);
    linesBox->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    linesBox->setGeometry(6, 68, 649, 257);
    // Right-aligned: add, edit, delete.
    const int right = 649 - 10;
    QPushButton* addButton =
        listButton(linesBox, "bsSkinSpeedButton1", QStringLiteral("添加明细"), "tianjia", right - 3 * 90 - 2 * 4);
    QPushButton* editButton =
        listButton(linesBox, "bsSkinSpeedButton2", QStringLiteral("修改明细"), "xiugai", right - 2 * 90 - 4);
    QPushButton* deleteButton =
        listButton(linesBox, "bsSkinSpeedButton3", QStringLiteral("删除明细"), "shanchu", right - 90);

    // What the lines add up to (for 收款 and 付款 lines: what came in or went out since).
    totalLabel_ = new QLabel(linesBox);
    totalLabel_->setObjectName(QStringLiteral("detailTotal"));
    // The total gets the space left of the Add button: it starts at x 10 and is 361 - 20 = 341 px
    // wide, ending 10 px before Add.
    totalLabel_->setGeometry(10, 24, right - 3 * 90 - 2 * 4 - 20, 20);
    totalLabel_->setTextFormat(Qt::PlainText);
    totalLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grid_ = new DbGrid(linesBox);
    grid_->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    grid_->setAccessibleName(QStringLiteral("记录明细列表")); // item views take no name from a label
    grid_->setGeometry(8, 52, 633, 197);
    // Lines are changed only through the edit dialog, never in their cells.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    // Tab leaves the grid instead of walking its cells, which keeps the button focus order usable.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // Row numbers are hidden; rows are told apart by their contents alone.
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The selected line stays visible while a button has the focus.
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    grid_->setPalette(pal);
    // The model is set before the widths, since the header has no columns to size until a model is
    // attached.
    bindGrid();

    setTabOrder(addButton, editButton);
    setTabOrder(editButton, deleteButton);
    // Tab runs Add, Edit, Delete, then the list.
    setTabOrder(deleteButton, grid_);

    onSignal(addButton, &QPushButton::clicked, this, &DetailLinesDialog::onAddClicked);
    onSignal(editButton, &QPushButton::clicked, this, &DetailLinesDialog::onEditClicked);
    onSignal(deleteButton, &QPushButton::clicked, this, &DetailLinesDialog::onDeleteClicked);
    // The list changes when the store says the lines changed.
    onSignal(store_, &Store::detailsChanged, this, &DetailLinesDialog::reload);
    // One wheel notch over the list moves one line instead of scrolling.
    WheelToRow::install(grid_);
}

void DetailLinesDialog::bindGrid()
{
    model_ = new DetailListModel(this);
    grid_->setModel(model_);
    for (int i = 0; i < int(std::size(kWidths)); ++i)
        grid_->setColumnWidth(i, kWidths[i]);
}

void DetailLinesDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Spontaneous show events come from the window system, for example on a restore; only a
        // show that the program triggers refreshes the banner and the list.
        if (!event->spontaneous()) {
            descriptionLabel_->setText(description_);
            descriptionLabel_->setAccessibleName(description_);
            descriptionLabel_->setToolTip(description_);
            reload();
            grid_->setFocus();
        }
        // The base handler runs for every show, refreshed or not.
        QDialog::showEvent(event);
    });
}

void DetailLinesDialog::prepareFor(const Record& record)
{
    const QString& kind = record.category;
    // Only income and expense records get a banner line, such as kind, summary, total, received or
    // paid, still due, and date; any other kind clears it.
    if (kind == schema::kIncome)
        description_ = kind + QStringLiteral(",") + record.summary + QStringLiteral(", 总额") + record.incomeTotal +
                       QStringLiteral(" 已收") + record.received + QStringLiteral(" 应收") + record.receivable +
                       QStringLiteral("  ") + record.date;
    else if (kind == schema::kExpense)
        description_ = kind + QStringLiteral(",") + record.summary + QStringLiteral(", 总额") + record.expenseTotal +
                       QStringLiteral(" 已付") + record.paid + QStringLiteral(" 应付") + record.payable +
                       QStringLiteral("  ") + record.date;
    else
        description_.clear();
    // Always this record's number: detail lines must never be filed under an earlier record.
    recordId_ = record.id;
    // The title repeats the record number and kind, so it changes with every prepareFor even when
    // the description stays empty.
    setWindowTitle(QStringLiteral("编号") + record.id + QStringLiteral("的") + kind + QStringLiteral("记录明细"));
}

void DetailLinesDialog::openFor(const Record& record)
{
    prepareFor(record);
    // exec triggers a non-spontaneous show, so showEvent loads the lines before the loop starts.
    exec();
}

void DetailLinesDialog::reload()
{
    // The store is asked again for every reload; the model keeps no cache beyond the last list.
    model_->setLines(store_->details(recordId_));
    // The newest line is selected, as after every change of the list.
    if (model_->rowCount() > 0)
        grid_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const Store::DetailTotal total = store_->detailTotal(recordId_);
    // The total is absent when the store cannot compute it; its problem text is shown in place of
    // a number.
    totalLabel_->setText(total.sum ? QStringLiteral("明细合计: %1").arg(total.sum->shown(Money::Shown::Grouped))
                                   : QStringLiteral("明细合计: 无法计算（%1）").arg(total.problem));
    // The accessible name follows the visible text, so a screen reader hears the current total.
    totalLabel_->setAccessibleName(totalLabel_->text());
}

std::optional<Detail> DetailLinesDialog::selectedLine() const
{
    // The line is copied out of the model, so it survives a reload that comes from a change made
    // by the owner.
    if (const Detail* line = model_->lineAt(grid_->currentIndex().row()))
        return *line;
    return std::nullopt;
}

void DetailLinesDialog::onAddClicked()
{
    // Only the record number goes out; the owner opens the new-line dialog, and the list refreshes
    // through detailsChanged.
    emit addRequested(recordId_);
}

void DetailLinesDialog::onEditClicked()
{
    const std::optional<Detail> line = selectedLine();
    if (!line) {
        // An empty list leaves no current row, so this message, which asks for a first line to be
        // added, is the only answer.
        messages::information(kNoDetailsMessage);
        return;
    }
    emit editRequested(*line);
}

void DetailLinesDialog::onDeleteClicked()
{
    const std::optional<Detail> line = selectedLine();
    if (!line) {
        messages::information(kNoDetailsMessage);
        return;
    }
    // Declining the question leaves the line untouched.
    if (!messages::question(kDeleteTitle, kDeleteQuestion))
        return;
    // The list is not reloaded here; the store's detailsChanged signal triggers reload.
    requireDone(store_->deleteDetail(line->id));
}
