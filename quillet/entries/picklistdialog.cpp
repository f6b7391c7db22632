#include "quillet/entries/picklistdialog.h"

#include "quillet/common/application.h"
#include "quillet/common/handler.h"
#include "quillet/entries/picklistmodel.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/dbnavigator.h"
#include "quillet/widgets/picklistcompleter.h"
#include "quillet/widgets/wheeltorow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// Cells take at most as many characters as the column holds.
class ItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(PickListModel::kMaxText);
        return editor;
    }
};

QFont headerFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    return f;
}

} // namespace

PickListDialog::PickListDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("list"));
    setWindowTitle(QStringLiteral("菜单项管理"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(410, 301);

    summaries_.list = PickList::Summaries;
    counterparties_.list = PickList::Counterparties;
    summaries_.panel = buildPanel(summaries_, "caidan_zhaiyao", QStringLiteral("摘要"), "bsSkinDBNavigator2",
                                  "bsSkinDBGrid2", "bsSkinButton1", "bsSkinButton2");
    counterparties_.panel = buildPanel(counterparties_, "caidan_danwei", QStringLiteral("单位名称"),
                                       "bsSkinDBNavigator1", "bsSkinDBGrid1", "bsSkinButton3", "bsSkinButton4");
    showPanel(Summary);
}

QWidget* PickListDialog::buildPanel(List& list, const char* panelName, const QString& header, const char* navigatorName,
                                    const char* gridName, const char* chooseName, const char* cancelName)
{
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(panelName));
    page->setGeometry(0, 0, 410, 297);

    auto* title = new QLabel(header, page);
    title->setFont(headerFont());
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 0, 410, 26);

    auto* navigator = new DbNavigator(page);
    navigator->setObjectName(QString::fromLatin1(navigatorName));
    navigator->setGeometry(0, 26, 410, 25);

    // Typing here narrows the list as the entry dialogs' completion does; Down goes to the list.
    auto* filterLabel = new QLabel(QStringLiteral("筛选"), page);
    filterLabel->setGeometry(6, 55, 36, 22);
    list.filter = new QLineEdit(page);
    list.filter->setObjectName(QString::fromLatin1(panelName).section(QLatin1Char('_'), 1) + QStringLiteral("Filter"));
    list.filter->setGeometry(44, 55, 360, 22);
    list.filter->setPlaceholderText(QStringLiteral("文字、拼音首字母或全拼"));
    list.filter->setMaxLength(PickListModel::kMaxText);
    list.filter->installEventFilter(this);
    filterLabel->setBuddy(list.filter);
    PickListCompleter::readListWhenShown(list.filter, store_, list.list);

    list.model = new PickListModel(store_, list.list, this);
    list.grid = new DbGrid(page);
    DbGrid* grid = list.grid;
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setModel(list.model);
    grid->setItemDelegate(new ItemDelegate(grid));
    grid->setGeometry(6, 80, 398, 157);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    // With one column, Tab leaves the grid so keyboard users reach the buttons.
    grid->setTabKeyNavigation(false);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->resizeSection(0, 360);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(17);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->verticalHeader()->setFixedWidth(16);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    title->setBuddy(grid);
    grid->setAccessibleName(header); // item views do not take their name from a buddy label

    auto* chooseButton = new QPushButton(QStringLiteral("选  择"), page);
    chooseButton->setObjectName(QString::fromLatin1(chooseName));
    chooseButton->setGeometry(160, 248, 121, 33);
    chooseButton->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), page);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    cancel->setGeometry(296, 248, 81, 33);
    cancel->setAutoDefault(false);
    list.choose = chooseButton;

    // One wheel notch over a list moves one row; the grids do not scroll by themselves.
    WheelToRow::install(grid);

    setTabOrder(list.filter, navigator->insertButton());
    setTabOrder(navigator->insertButton(), navigator->deleteButton());
    setTabOrder(navigator->deleteButton(), navigator->postButton());
    setTabOrder(navigator->postButton(), grid);
    setTabOrder(grid, chooseButton);
    setTabOrder(chooseButton, cancel);

    List* l = &list;
    onSignal(chooseButton, &QPushButton::clicked, this, [this, l] { choose(*l); });
    onSignal(cancel, &QPushButton::clicked, this, &PickListDialog::reject);
    onSignal(navigator, &DbNavigator::insertClicked, this, [this, l] { insertItem(*l); });
    onSignal(navigator, &DbNavigator::deleteClicked, this, [this, l] { deleteItem(*l); });
    onSignal(navigator, &DbNavigator::postClicked, this, [this, l] { postItem(*l); });
    onSignal(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
             [this, l](const QModelIndex& current, const QModelIndex& previous) {
                 gridRowChanged(*l, current.row(), previous.row());
             });
    onSignal(list.model, &PickListModel::currentMoved, this, [this, l] { showCurrent(*l); });
    onSignal(list.model, &QAbstractItemModel::modelReset, this, [this, l] { showCurrent(*l); });
    onSignal(list.filter, &QLineEdit::textChanged, this, [this, l] { filterChanged(*l); });
    return page;
}

void PickListDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Each text once while the lists are seen; hidden, they follow the queries for free.
        for (List* each : {&summaries_, &counterparties_})
            each->model->setOncePerText(true);
        QDialog::showEvent(event);
    });
}

void PickListDialog::hideEvent(QHideEvent* event)
{
    guarded([&] {
        QDialog::hideEvent(event);
        for (List* each : {&summaries_, &counterparties_})
            each->model->setOncePerText(false);
    });
}

void PickListDialog::showPanel(Panel panel)
{
    chosen_.reset();
    summaries_.panel->setVisible(panel == Summary);
    counterparties_.panel->setVisible(panel == Counterparty);
    // A dialog has one default button: the visible panel's "选  择".
    (panel == Summary ? summaries_ : counterparties_).choose->setDefault(true);
}

std::optional<QString> PickListDialog::pick(Panel panel)
{
    showPanel(panel);
    List& list = panel == Summary ? summaries_ : counterparties_;
    for (List* each : {&summaries_, &counterparties_})
        each->filter->clear();
    showCurrent(list);
    list.filter->setFocus();
    exec();
    return chosen_;
}

void PickListDialog::filterChanged(List& list)
{
    // An open cell keeps what was typed in it; the rows are built anew.
    endEditing(list);
    list.model->setFilter(list.filter->text().trimmed());
    // The first item shown is the one 选  择 takes; with nothing shown there is nothing to take.
    list.choose->setEnabled(!list.model->isFiltered() || list.model->rowCount() > 0);
    list.model->setCurrentRow(list.model->hasNewRow() ? 1 : 0);
    showCurrent(list);
}

bool PickListDialog::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            for (List* list : {&summaries_, &counterparties_}) {
                if (watched == list->filter && (key == Qt::Key_Down || key == Qt::Key_PageDown)) {
                    list->grid->setFocus();
                    return true;
                }
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

// The grid's selection shows the item the list works on when the list moved it.
void PickListDialog::showCurrent(List& list)
{
    const int row = list.model->currentRow();
    const QModelIndex current = list.grid->currentIndex();
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    list.grid->setCurrentIndex(list.model->index(row, 0));
}

void PickListDialog::gridRowChanged(List& list, int row, int previous)
{
    if (list.model->hasNewRow() && previous == 0 && row > 0) {
        // Leaving the new row writes or drops it; that rebuilds the rows, so not from inside
        // the selection's own notification.
        later(this, [this, l = &list, row] { leaveNewRow(*l, row); });
        return;
    }
    // Moving to another row writes the edited one, as a post would.
    if (list.model->hasEdits() && row != previous)
        reportErrors([&] { list.model->postEdits(); });
    list.model->setCurrentRow(row);
}

void PickListDialog::leaveNewRow(List& list, int target)
{
    if (!list.model->hasNewRow())
        return;
    const bool written = list.model->postNewRow();
    // Above the new row's removal the target was one row lower; a written row adds one on top.
    list.model->setCurrentRow(written ? target : target - 1);
    showCurrent(list);
}

void PickListDialog::endEditing(List& list)
{
    list.grid->commitOpenEditor();
}

void PickListDialog::insertItem(List& list)
{
    endEditing(list);
    // A new item is written on top of the whole list: show the whole list.
    list.filter->clear();
    list.model->startNewRow();
    const QModelIndex top = list.model->index(0, 0);
    list.grid->setCurrentIndex(top);
    list.grid->setFocus();
    list.grid->edit(top);
}

void PickListDialog::deleteItem(List& list)
{
    list.grid->discardOpenEditor();
    const QModelIndex current = list.grid->currentIndex();
    if (current.isValid() && list.model->isNewRow(current.row())) {
        list.model->dropNewRow();
        showCurrent(list);
        return;
    }
    if (current.isValid())
        list.model->setCurrentRow(current.row());
    else if (list.model->isFiltered())
        return; // the list's current item is one the filter hides
    list.model->deleteCurrent();
    showCurrent(list);
}

void PickListDialog::postItem(List& list)
{
    endEditing(list);
    list.model->postEdits();
    list.model->postNewRow();
    showCurrent(list);
}

void PickListDialog::choose(List& list)
{
    postItem(list);
    chosen_ = list.model->currentText();
    accept();
}

void PickListDialog::reject()
{
    guarded([&] {
        // A new row that was never posted is not kept; everything already written stays.
        for (List* list : {&summaries_, &counterparties_}) {
            list->grid->discardOpenEditor();
            list->model->dropNewRow();
            list->model->dropEdits();
        }
        QDialog::reject();
    });
}
