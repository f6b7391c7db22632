/*
 * A dialog that switches the current book: it lists every row of qx_aa from the data module's
 * Query_qx_aa in a grid, and lets the user make one row current, rename it, write a note for it or
 * delete it. The grid's selection and the query's current row follow each other both ways, and
 * syncing_ stops each side from echoing the other. Switching and deleting write straight to the
 * main SQLite connection inside a WriteTransaction. Afterwards they reopen the ledger frame's
 * current-book query, reload its ledger and refresh its totals. Renaming and notes hand the
 * selected id and text to the shared Tqiehuan_cmm and Tqiehuan_beizhu dialogs.
 */
#include "quillet/books/tqiehuan.h"

#include "quillet/books/bookwidgets.h"
#include "quillet/books/tfr_zhangben.h"
#include "quillet/books/tqiehuan_beizhu.h"
#include "quillet/books/tqiehuan_cmm.h"
#include "quillet/core/datamodule2.h"
#include "quillet/core/errors.h"
#include "quillet/core/querymodel.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"
#include "quillet/shell/forms.h"
#include "quillet/shell/messages.h"
#include "quillet/shell/tmain.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/wheeltorow.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlDatabase>
#include <QToolButton>

#include <sqlite3.h>

static void initBookResources()
{
    // The macro is kept in a free function at global scope because Q_INIT_RESOURCE cannot be used
    // inside a namespace. It registers the :/ledger/ paths that the icons load from.
    Q_INIT_RESOURCE(ledger);
}

namespace {

// Every book, newest id first; bsSkinButton1Click restores this statement after a switch.
const QString kListStatement = QStringLiteral("select * from qx_aa order by aid desc");

sqlite3* mainDb()
{
    // Passing false fetches the existing named connection without trying to open it.
    return sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false));
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                         const QRect& geometry)
{
    // The icon comes from the ledger resources by base name, with the caption beside it, so each
    // button needs only its name, caption, icon and place.
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setIcon(QIcon(QStringLiteral(":/ledger/ledger_icons/%1.svg").arg(QString::fromLatin1(icon))));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setGeometry(geometry);
    return b;
}

// Loaded rows that were changed in place while a write was still open: should the write fail,
// they no longer match the table, so the list is read again.
class ListResync {
public:
    explicit ListResync(StandingQuery* query) : query_(query) {}
    // A destructor that still holds the query means the write ended without dismiss(), that is by
    // a throw, so the list is read again.
    ~ListResync()
    {
        if (!query_)
            return;
        // The write's own error is already on its way to the user; a second one would only hide it.
        try {
            query_->reopen();
        } catch (const QuilletError&) {
        }
    }
    ListResync(const ListResync&) = delete;
    ListResync& operator=(const ListResync&) = delete;
    // Called once the write has committed: the loaded rows then match the table and need no second
    // read.
    void dismiss() { query_ = nullptr; }

private:
    StandingQuery* query_;
};

} // namespace

Tqiehuan::Tqiehuan(QWidget* parent) : QDialog(parent)
{
    // Resources are registered before buildBanner and buildList load their :/ledger/ icons.
    initBookResources();
    setObjectName(QStringLiteral("qiehuan"));
    setWindowTitle(QStringLiteral("切换账本"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(470, 346);

    buildBanner()->setGeometry(18, 10, 434, 50);
    buildList();

    bsSkinButton1 = bookwidgets::button(this, "bsSkinButton1", QStringLiteral("切  换"), QRect(252, 302, 90, 30), true);
    bsSkinButton2 = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("取  消"), QRect(362, 302, 90, 30));

    // The tab order runs through the six widgets in sequence, one setTabOrder call for each
    // neighbouring pair, five in all.
    QWidget* order[] = {bsSkinSpeedButton1, bsSkinSpeedButton2, bsSkinSpeedButton3,
                        bsSkinDBGrid1,      bsSkinButton1,      bsSkinButton2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(bsSkinButton1, &QPushButton::clicked, this, &Tqiehuan::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &Tqiehuan::bsSkinButton2Click);
    connect(bsSkinSpeedButton1, &QToolButton::clicked, this, &Tqiehuan::bsSkinSpeedButton1Click);
    connect(bsSkinSpeedButton2, &QToolButton::clicked, this, &Tqiehuan::bsSkinSpeedButton2Click);
    connect(bsSkinSpeedButton3, &QToolButton::clicked, this, &Tqiehuan::bsSkinSpeedButton3Click);
    // FormCreate runs last because it needs the grid that buildList made.
    FormCreate();
}

void Tqiehuan::FormCreate()
{
    // One wheel notch moves the selection by one book; the grid does not scroll by itself.
    WheelToRow::install(bsSkinDBGrid1);
}

QWidget* Tqiehuan::buildBanner()
{
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("banner"));
    // Without this attribute a plain QWidget does not paint the background set by its style sheet.
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#banner { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 #eef5fd, stop:1 #d3e4f7); border: 1px solid #9bb7d8; }"));
    auto* icon = new QLabel(banner);
    icon->setPixmap(QIcon(QStringLiteral(":/ledger/ledger_icons/zhangben.svg")).pixmap(32, 32));
    icon->setGeometry(12, 9, 32, 32);
    auto* words = new QLabel(QStringLiteral("当前账本: "), banner);
    words->setFont(bookwidgets::captionFont());
    words->setGeometry(52, 0, 80, 50);
    words->setAccessibleName(QStringLiteral("当前账本"));

    // The label that setBannerText fills with the current book's name.
    bannerLabel = new QLabel(banner);
    bannerLabel->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    QFont f = bookwidgets::captionFont();
    f.setBold(true);
    bannerLabel->setFont(f);
    bannerLabel->setStyleSheet(QStringLiteral("color: #1a7f1a;"));
    bannerLabel->setGeometry(132, 0, 294, 50);
    return banner;
}

void Tqiehuan::buildList()
{
    bsSkinGroupBox1 = new QGroupBox(QStringLiteral("账本列表"), this);
    bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    bsSkinGroupBox1->setGeometry(18, 66, 434, 226);

    // The button row sits at the top right of the group.
    bsSkinSpeedButton1 =
        speedButton(bsSkinGroupBox1, "bsSkinSpeedButton1", QStringLiteral("重命名"), "xiugai", QRect(150, 16, 84, 26));
    bsSkinSpeedButton2 =
        speedButton(bsSkinGroupBox1, "bsSkinSpeedButton2", QStringLiteral("写备注"), "mingxi", QRect(240, 16, 84, 26));
    bsSkinSpeedButton3 = speedButton(bsSkinGroupBox1, "bsSkinSpeedButton3", QStringLiteral("删除账本"), "shanchu",
                                     QRect(330, 16, 96, 26));

    // The grid shows aid, a1, a3 and a2 under the four Chinese headings, in that order; column 1
    // (the name) is given no width and keeps the default.
    model_ = new QueryModel(
        books(), {QStringLiteral("aid"), QStringLiteral("a1"), QStringLiteral("a3"), QStringLiteral("a2")},
        {QStringLiteral("账本编号"), QStringLiteral("账本名称"), QStringLiteral("备注"), QStringLiteral("创建日期")},
        this);
    bsSkinDBGrid1 = new DbGrid(bsSkinGroupBox1);
    DbGrid* grid = bsSkinDBGrid1;
    grid->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    grid->setAccessibleName(bsSkinGroupBox1->title());
    grid->setModel(model_);
    grid->setGeometry(8, 46, 418, 172);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(2, 113);
    grid->setColumnWidth(3, 110);
    // The selected book stays visible when the grid does not have the focus.
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(pal);

    // The grid's current row is the list's current row, both ways.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // This skips changes that showQueryCurrent itself makes and the invalid index left when
        // the selection is cleared, so the query is never moved back to a stale row.
        if (syncing_ || !current.isValid())
            return;
        syncing_ = true;
        books()->setCurrentRow(current.row());
        syncing_ = false;
    });
    // The grid is re-selected from the query when its row moves, when the model is reset (a
    // reopen) and when rows are removed (a delete).
    connect(books(), &StandingQuery::currentRowChanged, this, [this] { showQueryCurrent(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { showQueryCurrent(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { showQueryCurrent(); });
    showQueryCurrent();
}

StandingQuery* Tqiehuan::books() const
{
    // The list lives in the data module, so the query and its current row outlive each showing of
    // this dialog.
    return forms().DataModule2->Query_qx_aa;
}

void Tqiehuan::showQueryCurrent()
{
    if (syncing_)
        return;
    const int row = books()->currentRow();
    // With syncing_ set, the grid's currentRowChanged handler ignores this change. Example: a
    // current row of -1 (an empty list) clears the selection instead of selecting a row.
    syncing_ = true;
    if (row < 0)
        bsSkinDBGrid1->selectionModel()->clear();
    else
        bsSkinDBGrid1->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                    QItemSelectionModel::Rows);
    syncing_ = false;
}

void Tqiehuan::setBannerText(const QString& text)
{
    bannerText_ = text;
    bannerLabel->setText(text);
}

void Tqiehuan::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only the program's own show syncs the row and moves the focus.
    if (!event->spontaneous()) {
        // Opening keeps the row the list had last.
        showQueryCurrent();
        bsSkinDBGrid1->setFocus();
    }
    QDialog::showEvent(event);
}

bool Tqiehuan::hasSelection() const
{
    const StandingQuery* q = books();
    // An open query whose current row is -1 (no books) counts as no selection.
    return q->isOpen() && q->currentRow() >= 0;
}

void Tqiehuan::bsSkinButton1Click()
{
    if (!hasSelection()) {
        messages::information(kNoBooks);
        return;
    }
    StandingQuery* q = books();
    // The id is read before the write starts, from the row the grid shows as selected.
    const QString id = q->text(QStringLiteral("aid"));
    sqlite3* db = mainDb();
    bool switched = false;
    {
        // Both flags or neither: a failure half-way must not leave the program without a current book.
        WriteTransaction write(db);
        // The first update clears the flag from every book flagged 1; the second sets it on the
        // chosen id.
        sqlite::exec(db, QStringLiteral("update qx_aa set a6=:a where a6=:b "),
                     {QStringLiteral("0"), QStringLiteral("1")});
        sqlite::exec(db, QStringLiteral("update qx_aa set a6=:a where aid=:b "), {QStringLiteral("1"), id});
        // sqlite3_changes counts only the most recent statement, so this reflects the second
        // update. Example: a book deleted elsewhere gives 0 changes, and commit is skipped.
        switched = sqlite3_changes(db) > 0;
        if (switched)
            write.commit();
    }
    if (!switched) {
        // Someone else removed the book since the list was read: no book may lose the flag for it.
        q->reopen();
        throw QuilletError(QStringLiteral("所选账本已不存在,请重新选择。"));
    }
    // The list is reloaded with the full statement, and then openCurrentBook runs before the
    // ledger reload and the totals, because both read currentBookId from the query it reopens.
    q->close();
    q->setStatement(kListStatement);
    q->open();
    TFr_zhangben* ledger = forms().main->Fr_zhangben1;
    ledger->openCurrentBook();
    ledger->reloadLedger();
    ledger->refreshTotals();
    // The dialog closes only after the write and every refresh have succeeded; a throw earlier
    // leaves it open.
    accept();
}

void Tqiehuan::bsSkinButton2Click()
{
    reject();
}

void Tqiehuan::bsSkinSpeedButton1Click()
{
    if (!hasSelection()) {
        messages::information(kNoBooks);
        return;
    }
    Tqiehuan_cmm* dialog = forms().qiehuan_cmm;
    // The id and name are set before exec, because the rename dialog reads them while it runs.
    dialog->BookId = books()->text(QStringLiteral("aid"));
    dialog->bsSkinEdit1->setText(books()->text(QStringLiteral("a1")));
    dialog->exec();
}

void Tqiehuan::bsSkinSpeedButton2Click()
{
    if (!hasSelection()) {
        messages::information(kNoBooks);
        return;
    }
    Tqiehuan_beizhu* dialog = forms().qiehuan_beizhu;
    dialog->BookId = books()->text(QStringLiteral("aid"));
    // The note box is filled from a3, the column shown under 备注.
    dialog->bsSkinEdit1->setText(books()->text(QStringLiteral("a3")));
    dialog->exec();
}

void Tqiehuan::bsSkinSpeedButton3Click()
{
    if (!hasSelection()) {
        messages::information(kNoBooks);
        return;
    }
    StandingQuery* q = books();
    const QString id = q->text(QStringLiteral("aid"));
    // The default book is never deleted: it is where the current flag goes when the current book
    // is removed.
    if (id == kDefaultBookId) {
        messages::information(kDefaultBookKept);
        return;
    }
    // Answering Cancel leaves the list and the table untouched.
    if (!messages::question(kDeleteTitle, kDeleteQuestion))
        return;
    sqlite3* db = mainDb();
    bool wasCurrent = false;
    ListResync resync(q); // outlives the write, so it reads the table after the rollback
    {
        // The records and the book go together, so a failure never leaves a book without its records.
        WriteTransaction write(db);
        // Every record in qx_ab filed under this book, by b14, is removed before the book row.
        sqlite::exec(db, QStringLiteral("delete from qx_ab where b14 = :a"), {id});
        {
            sqlite::Statement flag(db, QStringLiteral("select a6 from qx_aa where aid = :a"));
            flag.bind(1, id);
            // The flag is read inside the write, before the row goes; a row that is already
            // missing gives false.
            wasCurrent = flag.step() && flag.text(0) == QStringLiteral("1");
        }
        // The current book is gone: the default book takes its place, so no record can be filed
        // under a book that no longer exists.
        if (wasCurrent)
            sqlite::exec(db, QStringLiteral("update qx_aa set a6=:a where aid=:b "),
                         {QStringLiteral("1"), kDefaultBookId});
        // This removes the book row within the same write and drops it from the loaded list, which
        // fires rowsRemoved and re-selects the grid.
        q->deleteCurrent();
        write.commit();
    }
    // After the commit the list matches the table, so the destructor must not read it again.
    resync.dismiss();
    TFr_zhangben* ledger = forms().main->Fr_zhangben1;
    // The ledger is refreshed when the deleted book held the flag or was the one the ledger
    // showed; it then shows the default book, and the banner takes that book's name.
    if (wasCurrent || id == ledger->currentBookId()) {
        ledger->openCurrentBook();
        ledger->reloadLedger();
        ledger->refreshTotals();
        setBannerText(ledger->currentBookName());
    }
}
