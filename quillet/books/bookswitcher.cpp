/*
 * A modal dialog that lists the books in a grid through a BookListModel, under a banner naming the
 * current book. Switch, rename, remark and delete all act on the book selectedBook returns, which
 * shows a message and yields nothing when no row holds a book. The rename and remark dialogs come
 * in through setBookEditors and are used without a check. Each time the program shows the dialog
 * it rereads the books and keeps the selection on the same book id. Store signals keep the banner
 * on the current book's name.
 */
#include "quillet/books/bookswitcher.h"

#include "quillet/books/bookremarkdialog.h"
#include "quillet/books/bookwidgets.h"
#include "quillet/books/renamebookdialog.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/booklistmodel.h"
#include "quillet/core/schema.h"
#include "quillet/core/store.h"
#include "quillet/widgets/dbgrid.h"
#include "quillet/widgets/wheeltorow.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

// The macro sits in a free function outside any namespace; it makes the ledger resources, where
// the :/ledger icons are read from, available.
static void initBookResources()
{
    Q_INIT_RESOURCE(ledger);
}

namespace {

// An auto-raised tool button with its text beside a 16-pixel icon looked up by name, e.g. "xiugai"
// gives :/ledger/ledger_icons/xiugai.svg; strong focus lets Tab and clicks give it the focus.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                         const QRect& geometry)
{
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

} // namespace

BookSwitcher::BookSwitcher(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    // Registered before any icon below is loaded from the resources.
    initBookResources();
    setObjectName(QStringLiteral("qiehuan"));
    setWindowTitle(QStringLiteral("切换账本"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(470, 346);

    buildBanner()->setGeometry(18, 10, 434, 50);
    // buildList creates the grid and the three speed buttons, which the tab order below needs, so
    // it runs first.
    buildList();

    switchButton_ = bookwidgets::button(this, "bsSkinButton1", QStringLiteral("切  换"), QRect(252, 302, 90, 30), true);
    cancelButton_ = bookwidgets::button(this, "bsSkinButton2", QStringLiteral("取  消"), QRect(362, 302, 90, 30));

    // Tab moves rename, remark, delete, grid, switch, cancel; the loop links each widget to the
    // one after it, starting at index 1.
    QWidget* order[] = {renameButton_, remarkButton_, deleteButton_, grid_, switchButton_, cancelButton_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    onSignal(switchButton_, &QPushButton::clicked, this, &BookSwitcher::onSwitch);
    onSignal(cancelButton_, &QPushButton::clicked, this, &BookSwitcher::reject);
    onSignal(renameButton_, &QToolButton::clicked, this, &BookSwitcher::onRename);
    onSignal(remarkButton_, &QToolButton::clicked, this, &BookSwitcher::onRemark);
    onSignal(deleteButton_, &QToolButton::clicked, this, &BookSwitcher::onDelete);
    // Deleting the current book makes the default book current: the banner names it.
    onSignal(store_, &Store::currentBookChanged, this, [this] { setBannerText(store_->currentBook().name); });
    // The current book renamed here: the banner says its new name.
    onSignal(store_, &Store::booksChanged, this, [this] { setBannerText(store_->currentBook().name); });
    // One wheel notch moves the selection by one book; the grid does not scroll by itself.
    WheelToRow::install(grid_);
}

// onRename and onRemark dereference these pointers, so this must be called before those buttons
// are pressed.
void BookSwitcher::setBookEditors(RenameBookDialog* rename, BookRemarkDialog* remark)
{
    rename_ = rename;
    remark_ = remark;
}

QWidget* BookSwitcher::buildBanner()
{
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("banner"));
    // Without this attribute a plain QWidget does not paint the style sheet's gradient background.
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

    // The label to the right of the "当前账本" words; setBannerText fills it.
    bannerLabel_ = new QLabel(banner);
    bannerLabel_->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    QFont f = bookwidgets::captionFont();
    f.setBold(true);
    bannerLabel_->setFont(f);
    bannerLabel_->setStyleSheet(QStringLiteral("color: #1a7f1a;"));
    bannerLabel_->setGeometry(132, 0, 294, 50);
    return banner;
}

void BookSwitcher::buildList()
{
    listGroup_ = new QGroupBox(QStringLiteral("账本列表"), this);
    listGroup_->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    listGroup_->setGeometry(18, 66, 434, 226);

    // The button row sits at the top right of the group.
    renameButton_ =
        speedButton(listGroup_, "bsSkinSpeedButton1", QStringLiteral("重命名"), "xiugai", QRect(150, 16, 84, 26));
    remarkButton_ =
        speedButton(listGroup_, "bsSkinSpeedButton2", QStringLiteral("写备注"), "mingxi", QRect(240, 16, 84, 26));
    deleteButton_ =
        speedButton(listGroup_, "bsSkinSpeedButton3", QStringLiteral("删除账本"), "shanchu", QRect(330, 16, 96, 26));

    // Four column titles are handed to the model; the grid below shows it.
    model_ = new BookListModel(
        store_,
        {QStringLiteral("账本编号"), QStringLiteral("账本名称"), QStringLiteral("备注"), QStringLiteral("创建日期")},
        this);
    grid_ = new DbGrid(listGroup_);
    DbGrid* grid = grid_;
    grid->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    grid->setAccessibleName(listGroup_->title());
    grid->setModel(model_);
    grid->setGeometry(8, 46, 418, 172);
    // Read-only, whole rows, one at a time; Tab leaves the grid rather than moving between cells.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    // The scroll bar is always there, so fitColumns can take its width off the room whether or not
    // the list overflows.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Fitted now with the fonts known at construction; showEvent fits again once the style sheet
    // has given its fonts.
    fitColumns();
    // The selected book stays visible when the grid does not have the focus.
    QPalette pal = grid->palette();
    // The inactive highlight copies the active one, for both the background and the text.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(pal);

    // The books were read again: the list starts at its first book.
    onSignal(model_, &QAbstractItemModel::modelReset, this, [this] { selectRow(0); });
    // The first book starts selected; with no books nothing is.
    selectRow(0);
}

// Clamps into the rows: with 5 rows, 7 gives row 4 and -1 gives row 0.
void BookSwitcher::selectRow(int row)
{
    QItemSelectionModel* selection = grid_->selectionModel();
    const int rows = model_->rowCount();
    if (rows == 0) {
        selection->clear();
        return;
    }
    // setCurrentIndex with ClearAndSelect and Rows both moves the current index and selects the
    // whole row, so selectedRow reads this row back.
    selection->setCurrentIndex(model_->index(std::clamp(row, 0, rows - 1), 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Reads the current index, not the selection, matching how selectRow sets both.
int BookSwitcher::selectedRow() const
{
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The banner takes the caller's name before exec; only onSwitch accepts, while cancel and the
// close button reject, so true means a switch ran.
bool BookSwitcher::openFrom(const QString& currentBookName)
{
    setBannerText(currentBookName);
    return exec() == QDialog::Accepted;
}

void BookSwitcher::setBannerText(const QString& text)
{
    // Kept so bannerText can return it without reading the label.
    bannerText_ = text;
    bannerLabel_->setText(text);
}

// Worked example: a 418-pixel grid with a 1-pixel frame and a 17-pixel scroll bar gives room
// 418-2-17-2 = 397; with number 72 and date 150, remark = clamp(397-72-150-80 = 95, 50, 113) = 95,
// and the name gets max(60, 397-72-95-150) = 80.
void BookSwitcher::fitColumns()
{
    DbGrid* grid = grid_;
    // Polishing first puts the style sheet's fonts in place, so the measuring below uses them.
    grid->ensurePolished();
    grid->horizontalHeader()->ensurePolished();
    // The design's widths, except that the number and the creation date with its time show whole
    // whatever the font (110 pixels cut the time); the name takes the rest, the remark gives way
    // to it when the rest is narrow.
    const QFontMetrics cells(grid->font());
    const QFontMetrics titles(grid->horizontalHeader()->font());
    // Both header margins plus 8 pixels, added to each measured text width.
    const int pad = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    const int number = std::max({60, titles.horizontalAdvance(QStringLiteral("账本编号")) + pad,
                                 cells.horizontalAdvance(QStringLiteral("00000")) + pad});
    const int date = std::max({110, titles.horizontalAdvance(QStringLiteral("创建日期")) + pad,
                               cells.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + pad});
    const int room = grid->width() - 2 * grid->frameWidth() - grid->verticalScrollBar()->sizeHint().width() - 2;
    // The remark is held between 50 and 113 pixels and gives up width so the name keeps at least
    // 80 while the remark is above its floor.
    const int remark = std::clamp(room - number - date - 80, 50, 113);
    grid->setColumnWidth(0, number);
    // The name never goes below 60 pixels; the columns can then be wider than the room and scroll.
    grid->setColumnWidth(1, std::max(60, room - number - remark - date));
    grid->setColumnWidth(2, remark);
    grid->setColumnWidth(3, date);
}

void BookSwitcher::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Spontaneous shows come from the window system, such as restoring a minimized window;
        // only a show by the program rereads the books.
        if (!event->spontaneous()) {
            fitColumns(); // with the fonts the style sheet gives
            // Opening keeps the book selected last, with the books as they are now.
            const int before = selectedRow();
            // The id is read before reload because the model reset moves the selection to row 0.
            const QString selected = model_->bookAt(before).id;
            model_->reload();
            const int row = model_->rowOf(selected);
            // When the book is gone, the old row number is used and clamped: with 4 books left and
            // row 4 selected before, row 3 is selected.
            selectRow(row >= 0 ? row : before);
            grid_->setFocus();
        }
        // The base class gets the event in every case, spontaneous or not.
        QDialog::showEvent(event);
    });
}

std::optional<Book> BookSwitcher::selectedBook() const
{
    // A book with an empty id, as happens when no row is selected, counts as no book and shows the
    // message.
    const Book book = model_->bookAt(selectedRow());
    if (book.id.isEmpty()) {
        messages::information(kNoBooks);
        return std::nullopt;
    }
    return book;
}

void BookSwitcher::onSwitch()
{
    const std::optional<Book> book = selectedBook();
    if (!book)
        return;
    // The switch is checked by requireDone before accepting, so openFrom returns true afterwards.
    requireDone(store_->switchBook(book->id));
    accept();
}

void BookSwitcher::onRename()
{
    const std::optional<Book> book = selectedBook();
    if (!book)
        return;
    // rename_ comes from setBookEditors.
    rename_->openFor(*book);
}

void BookSwitcher::onRemark()
{
    const std::optional<Book> book = selectedBook();
    if (!book)
        return;
    // remark_ comes from setBookEditors.
    remark_->openFor(*book);
}

void BookSwitcher::onDelete()
{
    // The row is taken before the removal so the selection can go back to the same place
    // afterwards.
    const int row = selectedRow();
    const std::optional<Book> book = selectedBook();
    if (!book)
        return;
    // The default book is refused before the question is asked.
    if (book->id == schema::kDefaultBookId) {
        messages::information(kDefaultBookKept);
        return;
    }
    // Answering no leaves everything as it was.
    if (!messages::question(kDeleteTitle, kDeleteQuestion))
        return;
    requireDone(store_->removeBook(book->id));
    // The list keeps its place: the book below the removed one, or above it at the end.
    selectRow(row);
}
