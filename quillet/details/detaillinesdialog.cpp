#include "quillet/details/detaillinesdialog.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/money.h"
#include "quillet/core/store.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/wheeltorow.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

static void initDetailsResources()
{
    Q_INIT_RESOURCE(details);
}

namespace {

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
    auto* b = new QPushButton(QIcon(QStringLiteral(":/details/icons/%1.svg").arg(QString::fromLatin1(icon))), caption,
                              parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setIconSize(QSize(16, 16));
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
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }
    const Detail* lineAt(int row) const { return row >= 0 && row < lines_.size() ? &lines_[row] : nullptr; }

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
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
            return {};
        const DetailDraft& l = line->line;
        const QString* texts[kColumns] = {&l.category, &l.date, &l.summary, &l.remark, &l.amount};
        const QString& v = *texts[index.column()];
        if (v.isNull())
            return {};
        return amount && role != Qt::EditRole ? shownAmount(v) : v;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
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

DetailLinesDialog::DetailLinesDialog(Store* data, QWidget* parent) : QDialog(parent), data_(data)
{
    initDetailsResources();
    setObjectName(QStringLiteral("mingxi"));
    setWindowTitle(QStringLiteral("记录明细"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(661, 331);

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("bsSkinPanel1"));
    banner->setGeometry(0, 0, 661, 64);
    bsSkinGroupBox2 = new QGroupBox(QStringLiteral("您选中的记录"), banner);
    bsSkinGroupBox2->setObjectName(QStringLiteral("bsSkinGroupBox2"));
    bsSkinGroupBox2->setGeometry(8, 4, 645, 56);
    bsSkinGroupBox2->setAccessibleName(bsSkinGroupBox2->title());
    bsSkinStdLabel1 = new QLabel(bsSkinGroupBox2);
    bsSkinStdLabel1->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    bsSkinStdLabel1->setFont(songFont(12));
    bsSkinStdLabel1->setStyleSheet(QStringLiteral("color: black;"));
    bsSkinStdLabel1->setGeometry(12, 24, 621, 22);
    bsSkinStdLabel1->setTextFormat(Qt::PlainText);
    bsSkinStdLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    bsSkinGroupBox1 = new QGroupBox(QStringLiteral("记录明细列表"), this);
    bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    bsSkinGroupBox1->setGeometry(6, 68, 649, 257);
    // Right-aligned: add, edit, delete.
    const int right = 649 - 10;
    bsSkinSpeedButton1 = listButton(bsSkinGroupBox1, "bsSkinSpeedButton1", QStringLiteral("添加明细"), "tianjia",
                                    right - 3 * 90 - 2 * 4);
    bsSkinSpeedButton2 =
        listButton(bsSkinGroupBox1, "bsSkinSpeedButton2", QStringLiteral("修改明细"), "xiugai", right - 2 * 90 - 4);
    bsSkinSpeedButton3 =
        listButton(bsSkinGroupBox1, "bsSkinSpeedButton3", QStringLiteral("删除明细"), "shanchu", right - 90);

    // What the lines add up to (for 收款 and 付款 lines: what came in or went out since).
    detailTotal = new QLabel(bsSkinGroupBox1);
    detailTotal->setObjectName(QStringLiteral("detailTotal"));
    detailTotal->setGeometry(10, 24, right - 3 * 90 - 2 * 4 - 20, 20);
    detailTotal->setTextFormat(Qt::PlainText);
    detailTotal->setTextInteractionFlags(Qt::TextSelectableByMouse);

    bsSkinDBGrid1 = new DbGrid(bsSkinGroupBox1);
    bsSkinDBGrid1->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    bsSkinDBGrid1->setAccessibleName(QStringLiteral("记录明细列表")); // item views take no name from a label
    bsSkinDBGrid1->setGeometry(8, 52, 633, 197);
    bsSkinDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bsSkinDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    bsSkinDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    bsSkinDBGrid1->setShowGrid(true);
    bsSkinDBGrid1->setWordWrap(false);
    bsSkinDBGrid1->setTabKeyNavigation(false);
    bsSkinDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    bsSkinDBGrid1->verticalHeader()->setDefaultSectionSize(22);
    bsSkinDBGrid1->verticalHeader()->hide();
    bsSkinDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    bsSkinDBGrid1->horizontalHeader()->setHighlightSections(false);
    bsSkinDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The selected line stays visible while a button has the focus.
    QPalette pal = bsSkinDBGrid1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    bsSkinDBGrid1->setPalette(pal);
    bindGrid();

    setTabOrder(bsSkinSpeedButton1, bsSkinSpeedButton2);
    setTabOrder(bsSkinSpeedButton2, bsSkinSpeedButton3);
    setTabOrder(bsSkinSpeedButton3, bsSkinDBGrid1);

    onSignal(bsSkinSpeedButton1, &QPushButton::clicked, this, &DetailLinesDialog::bsSkinSpeedButton1Click);
    onSignal(bsSkinSpeedButton2, &QPushButton::clicked, this, &DetailLinesDialog::bsSkinSpeedButton2Click);
    onSignal(bsSkinSpeedButton3, &QPushButton::clicked, this, &DetailLinesDialog::bsSkinSpeedButton3Click);
    // A static cursor: the list changes when the store says the lines changed.
    onSignal(data_, &Store::detailsChanged, this, &DetailLinesDialog::reload);
    FormCreate();
}

void DetailLinesDialog::bindGrid()
{
    model_ = new DetailListModel(this);
    bsSkinDBGrid1->setModel(model_);
    for (int i = 0; i < int(std::size(kWidths)); ++i)
        bsSkinDBGrid1->setColumnWidth(i, kWidths[i]);
}

void DetailLinesDialog::FormCreate()
{
    // NewGridWnd: one wheel notch over the list moves one line instead of scrolling.
    WheelToRow::install(bsSkinDBGrid1);
}

void DetailLinesDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            FormShow();
        QDialog::showEvent(event);
    });
}

void DetailLinesDialog::FormShow()
{
    bsSkinStdLabel1->setText(Description);
    bsSkinStdLabel1->setAccessibleName(Description);
    bsSkinStdLabel1->setToolTip(Description);
    reload();
    bsSkinDBGrid1->setFocus();
}

void DetailLinesDialog::reload()
{
    model_->setLines(data_->details(RecordId));
    // The newest line is selected, as after every change of the list.
    if (model_->rowCount() > 0)
        bsSkinDBGrid1->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
    const Store::DetailTotal total = data_->detailTotal(RecordId);
    detailTotal->setText(total.sum ? QStringLiteral("明细合计: %1").arg(total.sum->shown(Money::Shown::Grouped))
                                   : QStringLiteral("明细合计: 无法计算（%1）").arg(total.problem));
    detailTotal->setAccessibleName(detailTotal->text());
}

std::optional<Detail> DetailLinesDialog::selectedLine() const
{
    if (const Detail* line = model_->lineAt(bsSkinDBGrid1->currentIndex().row()))
        return *line;
    return std::nullopt;
}

void DetailLinesDialog::bsSkinSpeedButton1Click()
{
    emit addRequested(RecordId);
}

void DetailLinesDialog::bsSkinSpeedButton2Click()
{
    const std::optional<Detail> line = selectedLine();
    if (!line) {
        messages::information(kNoDetailsMessage);
        return;
    }
    emit editRequested(*line);
}

void DetailLinesDialog::bsSkinSpeedButton3Click()
{
    const std::optional<Detail> line = selectedLine();
    if (!line) {
        messages::information(kNoDetailsMessage);
        return;
    }
    if (!messages::question(kDeleteTitle, kDeleteQuestion))
        return;
    requireDone(data_->deleteDetail(line->id));
}
