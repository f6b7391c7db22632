/*
 * Shows one record's detail lines in a read-only grid, under a banner that holds the record's
 * description, with add, edit and delete buttons and a label showing the lines' total. The grid's
 * model reads the store's standing query. The grid selection and the query's current row are kept
 * in step in both directions, and syncing_ stops one side's update from echoing back. Description
 * and RecordId must be set before each showing: FormShow copies the description, reloads the lines
 * for RecordId and focuses the grid, and every detailsChanged from the store reloads them again.
 * Add and edit are passed on as signals that carry the record number and the current line's
 * fields, while delete asks for confirmation and then removes the current line through the store.
 */
#include "quillet/details/tmingxi.h"

#include "quillet/core/querymodel.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/shell/handler.h"
#include "quillet/shell/messages.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/wheeltorow.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-scope function; it
// registers the icons that listButton loads.
static void initDetailsResources()
{
    Q_INIT_RESOURCE(details);
}

namespace {

const QStringList& listFields()
{
    // Query field names in display order; each one pairs with the title in listTitles and the
    // width in kWidths at the same index.
    static const QStringList f = {QStringLiteral("ua1"), QStringLiteral("ua2"), QStringLiteral("ua3"),
                                  QStringLiteral("ua4"), QStringLiteral("ua5")};
    return f;
}

const QStringList& listTitles()
{
    static const QStringList t = {QStringLiteral("类型"), QStringLiteral("日期"), QStringLiteral("摘要"),
                                  QStringLiteral("备注"), QStringLiteral("金额总计")};
    return t;
}

// Pixel widths for the five columns, which add up to 580 and so fit within the 633-pixel grid.
constexpr int kWidths[] = {60, 100, 180, 140, 100};

QFont songFont(int pixels)
{
    QFont f;
    // The families are tried in order, so a system without the first font falls back to the next
    // one.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixels);
    return f;
}

QPushButton* listButton(QWidget* parent, const char* name, const QString& caption, const char* icon, int x)
{
    // The icon name picks a file in the details resource: "tianjia" gives
    // :/details/icons/tianjia.svg.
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

Tmingxi::Tmingxi(SqliteStore* data, QWidget* parent) : QDialog(parent), data_(data)
{
    initDetailsResources();
    setObjectName(QStringLiteral("mingxi"));
    setWindowTitle(QStringLiteral("记录明细"));
    // The window gets a title and a close button only, with no minimize or maximize buttons.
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
    // With right at 639, 639 - 270 - 8 puts the add button at x 361, edit at 455 and delete at
    // 549, leaving 4-pixel gaps, and the last button ends at 639.
    bsSkinSpeedButton1 = listButton(bsSkinGroupBox1, "bsSkinSpeedButton1", QStringLiteral("添加明细"), "tianjia",
                                    right - 3 * 90 - 2 * 4);
    bsSkinSpeedButton2 =
        listButton(bsSkinGroupBox1, "bsSkinSpeedButton2", QStringLiteral("修改明细"), "xiugai", right - 2 * 90 - 4);
    bsSkinSpeedButton3 =
        listButton(bsSkinGroupBox1, "bsSkinSpeedButton3", QStringLiteral("删除明细"), "shanchu", right - 90);

    // What the lines add up to (for 收款 and 付款 lines: what came in or went out since).
    detailTotal = new QLabel(bsSkinGroupBox1);
    detailTotal->setObjectName(QStringLiteral("detailTotal"));
    // The width is 341, so the label ends at x 351, ten pixels before the add button at 361.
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
    // Tab leaves the grid for the next widget instead of stepping between cells.
    bsSkinDBGrid1->setTabKeyNavigation(false);
    // Every row is a fixed 22 pixels high and cannot be resized by the user.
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
    // The grid comes last in the tab order, even though FormShow gives it the focus first.
    setTabOrder(bsSkinSpeedButton3, bsSkinDBGrid1);

    onSignal(bsSkinSpeedButton1, &QPushButton::clicked, this, &Tmingxi::bsSkinSpeedButton1Click);
    onSignal(bsSkinSpeedButton2, &QPushButton::clicked, this, &Tmingxi::bsSkinSpeedButton2Click);
    onSignal(bsSkinSpeedButton3, &QPushButton::clicked, this, &Tmingxi::bsSkinSpeedButton3Click);
    // A static cursor: the list changes when the store says the lines changed.
    onSignal(data_, &SqliteStore::detailsChanged, this, &Tmingxi::reload);
    // Runs last, once the grid exists and has its model.
    FormCreate();
}

void Tmingxi::bindGrid()
{
    // The grid shares the store's query object, and the edit button reads its fields from this
    // query's current row.
    query_ = data_->Query_qx_ua;
    model_ = new QueryModel(query_, listFields(), listTitles(), this);
    bsSkinDBGrid1->setModel(model_);
    // Widths are set after setModel, because the grid has no columns before a model is set.
    for (int i = 0; i < int(std::size(kWidths)); ++i)
        bsSkinDBGrid1->setColumnWidth(i, kWidths[i]);
    // The grid's current line is the query's current row: edit and delete act on what is selected.
    onSignal(bsSkinDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
             [this](const QModelIndex& current) {
                 // syncing_ is true while the query-to-grid handler below moves the selection, so
                 // that move is not pushed back to the query; invalid indices, as when the
                 // selection is cleared, are ignored.
                 if (!syncing_ && current.isValid())
                     query_->setCurrentRow(current.row());
             });
    onSignal(query_, &StandingQuery::currentRowChanged, this, [this](int row) {
        syncing_ = true;
        // A negative row means the query has no current line, and the grid then shows no
        // selection.
        if (row < 0)
            bsSkinDBGrid1->selectionModel()->clear();
        else
            bsSkinDBGrid1->selectionModel()->setCurrentIndex(
                model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        syncing_ = false;
    });
}

void Tmingxi::FormCreate()
{
    // NewGridWnd: one wheel notch over the list moves one line instead of scrolling.
    WheelToRow::install(bsSkinDBGrid1);
}

void Tmingxi::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Only program-initiated showings run FormShow, so the description and list are refreshed
        // each time the dialog is opened, but not when the window system merely re-shows it.
        if (!event->spontaneous())
            FormShow();
        QDialog::showEvent(event);
    });
}

void Tmingxi::FormShow()
{
    bsSkinStdLabel1->setText(Description);
    bsSkinStdLabel1->setAccessibleName(Description);
    bsSkinStdLabel1->setToolTip(Description);
    reload();
    bsSkinDBGrid1->setFocus();
}

void Tmingxi::reload()
{
    data_->reloadDetails(RecordId);
    // The total carries either a sum or a problem text; without a sum, the label shows the problem
    // in parentheses instead of a number.
    const SqliteStore::DetailTotal total = data_->detailTotal(RecordId);
    detailTotal->setText(total.sum ? QStringLiteral("明细合计: %1").arg(total.sum->shown(Money::Shown::Grouped))
                                   : QStringLiteral("明细合计: 无法计算（%1）").arg(total.problem));
    // The accessible name is kept equal to the text, so the new total is what gets announced.
    detailTotal->setAccessibleName(detailTotal->text());
}

bool Tmingxi::listIsEmpty() const
{
    // A query that is not open counts as empty, so edit and delete refuse before any field is
    // read.
    return !query_->isOpen() || query_->isEmpty();
}

void Tmingxi::bsSkinSpeedButton1Click()
{
    // Adding is left to whoever listens, with only the record number; this dialog does not open an
    // add dialog itself.
    emit addRequested(RecordId);
}

void Tmingxi::bsSkinSpeedButton2Click()
{
    if (listIsEmpty()) {
        messages::information(kNoDetailsMessage);
        return;
    }
    // Reads one field of the query's current row as text; the values sent are the line id uaid,
    // then ua1 to ua5 in the grid's column order.
    auto t = [this](const char* field) { return query_->text(QString::fromLatin1(field)); };
    emit editRequested(RecordId, {t("uaid"), t("ua1"), t("ua2"), t("ua3"), t("ua4"), t("ua5")});
}

void Tmingxi::bsSkinSpeedButton3Click()
{
    if (listIsEmpty()) {
        messages::information(kNoDetailsMessage);
        return;
    }
    // Deleting needs confirmation, and declining leaves the list untouched.
    if (!messages::question(kDeleteTitle, kDeleteQuestion))
        return;
    // Nothing is reloaded here; the list changes only when detailsChanged arrives from the store.
    data_->deleteCurrentDetail();
}
