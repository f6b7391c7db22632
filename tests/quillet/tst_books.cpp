// The account-book dialogs: new book, switch, rename, remark, delete and the book list.
#include "quilletsession.h"

#include "quillet/books/bookremarkdialog.h"
#include "quillet/books/bookswitcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/books/renamebookdialog.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/datepicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using messages::Kind;

namespace {

// Every query in this file goes to the main store connection named here.
const QString kMain = SqliteStore::conn_qx_m;
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Runs one statement on the main connection, and the tests compare what it returns as text.
QString sql(const QString& statement, const QVariantList& params = {})
{
    return QuilletSession::sql(kMain, statement, params);
}

// The books as the table holds them: "aid:a1:a3:a6", highest id first.
QStringList booksInTable()
{
    // One query per row, using limit 1 offset i, so the list holds as many entries as the count
    // read first. a3 is coalesced so that a null remark joins as empty text and does not make the
    // whole entry null.
    QStringList out;
    const int n = sql(QStringLiteral("select count(*) from qx_aa")).toInt();
    for (int i = 0; i < n; ++i)
        out << sql(QStringLiteral("select aid || ':' || a1 || ':' || coalesce(a3, '') || ':' || a6 from qx_aa "
                                  "order by aid desc limit 1 offset ?"),
                   {i});
    return out;
}

// Lists the ids of every book whose a6 is '1', joined by commas in id order. A single id therefore
// means exactly one current book.
QString currentFlags()
{
    return sql(QStringLiteral("select group_concat(aid) from (select aid from qx_aa where a6 = '1' order by aid)"));
}

// Types text key by key, as a keyboard (or an input method) would; QTest::keyClicks takes Latin-1 only.
void type(QWidget* w, const QString& text)
{
    // Space gets its own key code. Every other character goes as Key_unknown with the character as
    // its text, which is how the non-Latin-1 names used here reach the line edits.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

// Counts one book's records by an exact match on b14.
QString recordCount(const QString& book)
{
    return sql(QStringLiteral("select count(*) from qx_ab where b14 = ?"), {book});
}

// One quillet with the current book loaded into the ledger, as the main window loads it, and
// some books beside the default one.
struct Books {
    // The session is declared first because fr and q are taken from it in their initializers, and
    // members are initialized in declaration order.
    QuilletSession s;
    LedgerFrame* fr = s.f().main->ledgerFrame();
    BookSwitcher* q = s.f().bookSwitcher;

    Books() { load(); }
    void load()
    {
        // Runs again after a test changes the flags or adds books, so the ledger and its totals
        // are read from the tables anew.
        fr->openCurrentBook();
        fr->showLedger();
        fr->refreshTotals();
    }
    // Adds a book with a chosen id, behind the store's back; the switch dialog reads the books
    // when it opens.
    static void addBook(int id, const QString& name, const QString& remark = {}, const QString& flag = "0")
    {
        ::addBook({.id = id, .name = name, .created = "2013-07-26 10:00:00", .remark = remark, .current = flag});
    }
    // Sets a6 on every row in one update: '1' for the given id and '0' for all others. If that id
    // exists, exactly one book is current.
    static void makeCurrent(const QString& id)
    {
        sql(QStringLiteral("update qx_aa set a6 = case when aid = ? then '1' else '0' end"), {id});
    }
    // This is the switch dialog's book list. The ledger frame has a grid with the same object
    // name, which ledgerBids reads instead.
    QTableView* grid() const { return child<QTableView>(q, QStringLiteral("bsSkinDBGrid1")); }
    int selectedRow() const { return grid()->currentIndex().row(); }
    // Column 0 of the current row holds the book id.
    QString selectedId() const { return grid()->model()->index(selectedRow(), 0).data().toString(); }
    QStringList column(QTableView* view, int col) const
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, col).data().toString();
        return out;
    }
    QStringList listedIds() const { return column(grid(), 0); }
    // Column 0 of the ledger grid holds the ids of the shown book's records, as the switch cases
    // list them.
    QStringList ledgerBids() const { return column(child<QTableView>(fr, QStringLiteral("bsSkinDBGrid1")), 0); }
    QString ledgerName() const { return child<QLabel>(fr, QStringLiteral("lblZhangben"))->text(); }
    QString total(const char* name) const { return child<QLabel>(fr, QString::fromLatin1(name))->text(); }
    QStringList totals() const
    {
        QStringList out;
        // The six ledger total labels, in the same order as the expected amounts in the switch
        // cases.
        for (const char* n : {"lblShouru", "lblYishou", "lblYingshou", "lblZhichu", "lblYifu", "lblYingfu"})
            out << total(n);
        return out;
    }
    // Opens the switch dialog as the ledger's link does, without the modal loop.
    void openSwitch()
    {
        // The banner is set as the ledger's link sets it. show() rather than exec() leaves the
        // dialog open while the test goes on.
        q->setBannerText(fr->currentBookName());
        q->show();
    }
    void select(const QString& id) const
    {
        // indexOf gives -1 for an id that is not listed, and QVERIFY2 then reports that id. The
        // current index is set in column 1 of the found row, and its row is what selectedRow
        // reads.
        const int row = int(listedIds().indexOf(id));
        QVERIFY2(row >= 0, qPrintable(id));
        grid()->setCurrentIndex(grid()->model()->index(row, 1));
    }
    void click(QWidget* root, const char* name) const
    {
        // A real left click, so a disabled button stays unpressed and signals go through as they
        // would for a person.
        QTest::mouseClick(child<QAbstractButton>(root, QString::fromLatin1(name)), Qt::LeftButton);
    }
    void wheel(int delta) const
    {
        // The wheel event is sent to the grid's viewport, which is where a scroll area receives
        // wheel input.
        QWidget* vp = grid()->viewport();
        const QPointF at(20, 20);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }
};

// Books 1 (default, current), 2 and 3, each with records; book 12 shares the digits of book 1 and 2.
struct ThreeBooks : Books {
    // Books 2, 3 and 12 are added. The switch cases expect the records to take ids 1 to 5 in the
    // order added: book 2 holds records 2 and 3, book 12 record 4, and book 3 record 5.
    ThreeBooks()
    {
        addBook(2, QStringLiteral("家庭"));
        addBook(3, QStringLiteral("公司"), QStringLiteral("旧备注"));
        addBook(12, QStringLiteral("十二"));
        addRecord("1", kIncome, "2013-01-01", "工资", "甲", {"100", "100", "0"});
        addRecord("2", kIncome, "2013-02-01", "奖金", "乙", {"200.50", "200", "0.50"});
        addRecord("2", kExpense, "2013-02-02", "房租", "丙", {"50", "20", "30"});
        addRecord("12", kExpense, "2013-03-01", "电费", "丁", {"7", "7", "0"});
        addRecord("3", kIncome, "2013-04-01", "货款", "戊", {"1", "1", "0"});
        // Runs again because the Books constructor loaded the ledger before these books and
        // records existed.
        load();
    }
};

// Runs fn on the next modal dialog (a small dialog opened by BookSwitcher); fails when none opens.
struct Modal {
    // Set once the handler runs, so a test can check that a modal dialog really opened.
    bool opened = false;
    void expect(const std::function<void(QDialog*)>& fn)
    {
        // Armed before the click that is to open the dialog. d is null when the modal widget is
        // not a QDialog, because qobject_cast then fails.
        whenModal([this, fn](QWidget* w) {
            opened = true;
            auto* d = qobject_cast<QDialog*>(w);
            fn(d);
            // Whatever the handler left open is closed, so the test never hangs.
            if (d && d->isVisible())
                d->reject();
        });
    }
};

} // namespace

// Each slot builds its own session with fresh tables. The slots are grouped by new book, switch,
// delete, rename and remark, followed by the ledger's own entry points.
class TestBooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsTheDesign();
    void tabWalksEveryControlInOrder_data();
    void tabWalksEveryControlInOrder();

    void newBookWithOnlyANameBecomesTheOnlyCurrentBook();
    void newBookNeedsAName();
    void openingsEmptyNameAndRemarkButKeepTheDate();
    void failedInsertKeepsThePreviousBookCurrent();

    void switchMakesTheSelectedBookTheOnlyCurrentOne_data();
    void switchMakesTheSelectedBookTheOnlyCurrentOne();
    void enterSwitchesAndCancelChangesNothing();
    void failedSwitchKeepsThePreviousBookCurrent();
    void switchToABookRemovedMeanwhileIsRefused();

    void defaultBookIsNeverDeleted_data();
    void defaultBookIsNeverDeleted();
    void deleteNotConfirmedChangesNothing();
    void deleteRemovesTheBookAndExactlyItsRecords();
    void deletingTheCurrentBookMakesTheDefaultBookCurrent();
    void failedDeleteKeepsBookAndRecords();

    void renameDropsTypedBlanksAndRefusesEmpty();
    void renamedCurrentBookShowsItsNameAtOnce();
    void remarkIsWrittenAndMayBeEmptied();
    void emptyListRefusesBookOperations_data();
    void emptyListRefusesBookOperations();

    void ledgerOpensTheDialogsModally();
    void openingKeepsTheSelectedBook();
    void oneWheelNotchMovesOneRow();
};

// Checks the fixed sizes, length limits, label buddies, captions and default buttons of the four
// dialogs, and that typing stops at each limit.
void TestBooks::layoutFollowsTheDesign()
{
    Books b;
    NewBookDialog* n = b.s.f().newBook;
    QCOMPARE(n->size(), QSize(352, 199));
    auto* name = child<QLineEdit>(n, "bsSkinEdit1");
    auto* remark = child<QLineEdit>(n, "bsSkinEdit2");
    QCOMPARE(name->maxLength(), 20);
    QCOMPARE(remark->maxLength(), 40);
    QCOMPARE(child<QLabel>(n, "bsSkinStdLabel1")->buddy(), name);
    QCOMPARE(child<QLabel>(n, "bsSkinStdLabel1")->text(), QStringLiteral("账本名称:"));
    QCOMPARE(child<QLabel>(n, "bsSkinStdLabel2")->buddy(), remark);
    QCOMPARE(child<QLabel>(n, "bsSkinStdLabel3")->buddy(), child<DatePicker>(n, "bsSkinDateEdit1"));
    QVERIFY(!child<QTimeEdit>(n, "bsSkinTimeEdit1")->accessibleName().isEmpty());
    QCOMPARE(child<QTimeEdit>(n, "bsSkinTimeEdit1")->displayFormat(), QStringLiteral("HH:mm:ss"));
    QCOMPARE(child<QLabel>(n, "bsSkinStdLabel4")->text(), QStringLiteral("*"));
    QCOMPARE(child<QPushButton>(n, "bsSkinButton1")->text(), QStringLiteral("保  存"));
    QVERIFY(child<QPushButton>(n, "bsSkinButton1")->isDefault());
    QCOMPARE(child<QPushButton>(n, "bsSkinButton2")->text(), QStringLiteral("取  消"));
    // Typing stops at the limits.
    n->show();
    // 21 and 41 keys are one more than each limit, so the lengths 20 and 40 show that the extra
    // key was dropped.
    QTest::keyClicks(name, QString(21, QLatin1Char('a')));
    QCOMPARE(name->text().size(), 20);
    QTest::keyClicks(remark, QString(41, QLatin1Char('b')));
    QCOMPARE(remark->text().size(), 40);
    n->reject();

    BookSwitcher* q = b.q;
    QCOMPARE(q->size(), QSize(470, 346));
    QCOMPARE(child<QGroupBox>(q, "bsSkinGroupBox1")->title(), QStringLiteral("账本列表"));
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"bsSkinSpeedButton1", "重命名"},
                   {"bsSkinSpeedButton2", "写备注"},
                   {"bsSkinSpeedButton3", "删除账本"},
                   {"bsSkinButton1", "切  换"},
                   {"bsSkinButton2", "取  消"}};
    // Each button's text and its accessible name must both equal the caption.
    for (const auto& c : buttons) {
        auto* button = child<QAbstractButton>(q, QString::fromLatin1(c.name));
        QCOMPARE(button->text(), QString::fromUtf8(c.caption));
        QCOMPARE(button->accessibleName(), QString::fromUtf8(c.caption));
    }
    QVERIFY(child<QPushButton>(q, "bsSkinButton1")->isDefault());
    QVERIFY(!child<QPushButton>(q, "bsSkinButton2")->isDefault());
    QTableView* grid = b.grid();
    QCOMPARE(grid->accessibleName(), QStringLiteral("账本列表"));
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->model()->columnCount(), 4);
    const QStringList titles = {"账本编号", "账本名称", "备注", "创建日期"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(grid->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
    // Column widths are read only after show(), once the grid has been laid out.
    q->show();
    QCOMPARE(grid->columnWidth(0), 60);
    // The creation date shows whole with its time, which 110 pixels cut; the four columns still
    // fit the grid without scrolling sideways.
    const int date = grid->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 16:20:54")) + 8;
    QVERIFY2(grid->columnWidth(3) >= std::max(110, date), qPrintable(QString::number(grid->columnWidth(3))));
    // Column 2 stays between 50 and 113 pixels and column 1 is at least 60, while all four
    // together fit inside the viewport's width.
    QVERIFY(grid->columnWidth(2) >= 50 && grid->columnWidth(2) <= 113);
    QVERIFY(grid->columnWidth(1) >= 60);
    int all = 0;
    for (int i = 0; i < 4; ++i)
        all += grid->columnWidth(i);
    QVERIFY2(all <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(all).arg(grid->viewport()->width())));
    q->hide();
    q->setBannerText(QStringLiteral("默认账本"));
    auto* banner = child<QLabel>(q, "bsSkinStdLabel1");
    QCOMPARE(banner->text(), QStringLiteral("默认账本"));
    QVERIFY(banner->font().bold());
    QVERIFY(banner->styleSheet().contains(QStringLiteral("#1a7f1a")));

    // The rename and remark dialogs use the same object names: one edit with its label as buddy,
    // and a default save button. Only the limit differs, 20 for rename and 40 for remark.
    for (QDialog* d : std::initializer_list<QDialog*>{b.s.f().renameBook, b.s.f().bookRemark}) {
        auto* edit = child<QLineEdit>(d, "bsSkinEdit1");
        QCOMPARE(edit->maxLength(), d == b.s.f().renameBook ? 20 : 40);
        QCOMPARE(child<QLabel>(d, "bsSkinStdLabel1")->buddy(), edit);
        QCOMPARE(child<QPushButton>(d, "bsSkinButton2")->text(), QStringLiteral("保  存"));
        QVERIFY(child<QPushButton>(d, "bsSkinButton2")->isDefault());
    }
    QCOMPARE(b.s.f().renameBook->size(), QSize(363, 70));
    QCOMPARE(b.s.f().bookRemark->size(), QSize(363, 68));
}

void TestBooks::tabWalksEveryControlInOrder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("order");
    // Each row names a dialog by its object name and lists, in order, the object names that focus
    // must pass through with Tab, starting from the first.
    QTest::newRow("new book") << "new_zhangben" << QStringList{"bsSkinEdit1",     "bsSkinEdit2",   "bsSkinDateEdit1",
                                                               "bsSkinTimeEdit1", "bsSkinButton1", "bsSkinButton2"};
    QTest::newRow("switch") << "qiehuan"
                            << QStringList{"bsSkinSpeedButton1", "bsSkinSpeedButton2", "bsSkinSpeedButton3",
                                           "bsSkinDBGrid1",      "bsSkinButton1",      "bsSkinButton2"};
    QTest::newRow("rename") << "qiehuan_cmm" << QStringList{"bsSkinEdit1", "bsSkinButton2"};
    QTest::newRow("remark") << "qiehuan_beizhu" << QStringList{"bsSkinEdit1", "bsSkinButton2"};
}

void TestBooks::tabWalksEveryControlInOrder()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, order);
    Books b;
    QDialog* d = nullptr;
    // The dialog is found by object name among the four the session holds. An unknown name leaves
    // d null, and QVERIFY then fails.
    for (QDialog* candidate :
         std::initializer_list<QDialog*>{b.s.f().newBook, b.s.f().bookSwitcher, b.s.f().renameBook, b.s.f().bookRemark})
        if (candidate->objectName() == dialog)
            d = candidate;
    QVERIFY(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    // Focus only moves inside an active window, so the dialog is exposed and activated first, and
    // QTRY_COMPARE waits for the focus to arrive.
    d->activateWindow();
    QWidget* first = child<QWidget>(d, order.first());
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList walked;
    for (int i = 0; i < order.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        // The spin boxes take the focus in their line edit.
        QWidget* named = w->objectName().isEmpty() && w->parentWidget() ? w->parentWidget() : w;
        walked << named->objectName();
        // Tab is sent to whichever widget has focus now, so each step follows where focus actually
        // moved.
        QTest::keyClick(w, Qt::Key_Tab);
    }
    QCOMPARE(walked, order);
    d->reject();
}

// ThreeBooks holds ids 1, 2, 3 and 12, so the new book gets 13. The checks then show it is the one
// current book and is stored with an empty remark.
void TestBooks::newBookWithOnlyANameBecomesTheOnlyCurrentBook()
{
    ThreeBooks b;
    QCOMPARE(b.ledgerBids().size(), 1); // book 1 shows its record before
    NewBookDialog* n = b.s.f().newBook;
    n->show();
    // The date and time are set so the stored creation stamp can be compared exactly: 2013-07-26
    // and 14:05:09 become 2013-07-26 14:05:09.
    child<DatePicker>(n, "bsSkinDateEdit1")->setDate(QDate(2013, 7, 26));
    child<QTimeEdit>(n, "bsSkinTimeEdit1")->setTime(QTime(14, 5, 9));
    type(child<QLineEdit>(n, "bsSkinEdit1"), QStringLiteral("旅行"));
    b.click(n, "bsSkinButton1");
    QVERIFY(b.s.log.shown.isEmpty());
    QVERIFY(!n->isVisible());

    const QString id = sql("select max(aid) from qx_aa");
    QCOMPARE(id, QStringLiteral("13"));
    QCOMPARE(currentFlags(), id);
    QCOMPARE(sql("select a1 from qx_aa where aid = ?", {id}), QStringLiteral("旅行"));
    QCOMPARE(sql("select a2 from qx_aa where aid = ?", {id}), QStringLiteral("2013-07-26 14:05:09"));
    QCOMPARE(sql("select a3 from qx_aa where aid = ?", {id}), QString());
    // A remark that was never typed is stored as an empty string, not null, so "a3 is null" gives
    // 0.
    QCOMPARE(sql("select a3 is null from qx_aa where aid = ?", {id}), QStringLiteral("0"));
    // The ledger shows the new, empty book; the list holds it on top.
    QCOMPARE(b.fr->currentBookId(), id);
    QCOMPARE(b.ledgerName(), QStringLiteral("旅行"));
    QVERIFY(b.ledgerBids().isEmpty());
    // An empty book shows all six totals as empty text rather than zero amounts.
    QCOMPARE(b.totals(), QStringList(6, QString()));
    QCOMPARE(b.listedIds().first(), id);
    // Five rows: the four earlier books and the new one.
    QCOMPARE(b.grid()->model()->rowCount(), 5);
}

void TestBooks::newBookNeedsAName()
{
    Books b;
    const QStringList before = booksInTable();
    NewBookDialog* n = b.s.f().newBook;
    n->show();
    type(child<QLineEdit>(n, "bsSkinEdit2"), QStringLiteral("只有备注"));
    QTest::keyClick(child<QLineEdit>(n, "bsSkinEdit2"), Qt::Key_Return); // Enter presses 保  存
    // The only message is the name-required information. The dialog stays open with the remark
    // still typed in, and neither the books nor the current flag change.
    QCOMPARE(b.s.log.texts(Kind::Information), QStringList{NewBookDialog::kNameRequired});
    QVERIFY(n->isVisible());
    QCOMPARE(child<QLineEdit>(n, "bsSkinEdit2")->text(), QStringLiteral("只有备注"));
    QCOMPARE(booksInTable(), before);
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    b.click(n, "bsSkinButton2");
    QVERIFY(!n->isVisible());
    QCOMPARE(booksInTable(), before);
}

void TestBooks::openingsEmptyNameAndRemarkButKeepTheDate()
{
    Books b;
    NewBookDialog* n = b.s.f().newBook;
    // Set when the dialog was made: the day the program started.
    QCOMPARE(n->creationDate(), child<DatePicker>(n, "bsSkinDateEdit1")->date().toString("yyyy-MM-dd"));
    n->show();
    child<QLineEdit>(n, "bsSkinEdit1")->setText(QStringLiteral("甲"));
    child<QLineEdit>(n, "bsSkinEdit2")->setText(QStringLiteral("乙"));
    child<DatePicker>(n, "bsSkinDateEdit1")->setDate(QDate(2012, 2, 29));
    QCOMPARE(n->creationDate(), QStringLiteral("2012-02-29"));
    child<QTimeEdit>(n, "bsSkinTimeEdit1")->setTime(QTime(1, 2, 3));
    b.click(n, "bsSkinButton2");

    // before and after bound the moment of show(), when the time is filled in.
    const QTime before = QTime::currentTime();
    n->show();
    const QTime after = QTime::currentTime();
    QCOMPARE(child<QLineEdit>(n, "bsSkinEdit1")->text(), QString());
    QCOMPARE(child<QLineEdit>(n, "bsSkinEdit2")->text(), QString());
    QCOMPARE(child<DatePicker>(n, "bsSkinDateEdit1")->date(), QDate(2012, 2, 29));
    QCOMPARE(n->creationDate(), QStringLiteral("2012-02-29"));
    // The time is the time of this showing, to the second (a showing across midnight proves nothing).
    const QTime shown = child<QTimeEdit>(n, "bsSkinTimeEdit1")->time();
    if (after >= before)
        QVERIFY2(shown >= before.addMSecs(-before.msec()) && shown <= after, qPrintable(shown.toString()));
    // Shows that the time from the earlier showing was not kept.
    QVERIFY(shown != QTime(1, 2, 3));
    n->reject();
}

void TestBooks::failedInsertKeepsThePreviousBookCurrent()
{
    ThreeBooks b;
    // This temporary trigger makes every insert into qx_aa abort with the text checked below. It
    // exists only on this connection and is dropped later, to show that the same inputs then save.
    sql("create temp trigger no_new_book before insert on qx_aa begin select raise(abort, '磁盘已满'); end");
    const QStringList before = booksInTable();
    NewBookDialog* n = b.s.f().newBook;
    n->show();
    type(child<QLineEdit>(n, "bsSkinEdit1"), QStringLiteral("新本"));
    b.click(n, "bsSkinButton1");
    // The error reaches the general report; the flag update went back with the insert.
    QCOMPARE(b.s.log.texts(Kind::Error).size(), 1);
    QVERIFY(b.s.log.texts(Kind::Error).first().contains(QStringLiteral("磁盘已满")));
    QCOMPARE(booksInTable(), before);
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    QVERIFY(n->isVisible());
    // The ledger still shows book 1 with its one record.
    QCOMPARE(b.fr->currentBookId(), QStringLiteral("1"));
    QCOMPARE(b.ledgerBids().size(), 1);
    n->reject();

    // Once the fault is gone the same inputs save.
    sql("drop trigger no_new_book");
    n->show();
    type(child<QLineEdit>(n, "bsSkinEdit1"), QStringLiteral("新本"));
    b.click(n, "bsSkinButton1");
    QCOMPARE(b.ledgerName(), QStringLiteral("新本"));
    QCOMPARE(currentFlags(), sql("select max(aid) from qx_aa"));
}

// from is made current first, then to is selected and switched to. name, bids and totals are what
// the ledger must show afterwards; an empty total means the book has no record of that kind.
void TestBooks::switchMakesTheSelectedBookTheOnlyCurrentOne_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("bids");
    QTest::addColumn<QStringList>("totals");
    // Book 2's income of 200.50 splits into 200.00 and 0.50, and its expense of 50 into 20.00 and
    // 30.00, in the order the six labels are read.
    QTest::newRow("default to another") << "1"
                                        << "2"
                                        << "家庭" << QStringList{"3", "2"}
                                        << QStringList{"¥200.50", "¥200.00", "¥0.50", "¥50.00", "¥20.00", "¥30.00"};
    QTest::newRow("another to default") << "2"
                                        << "1"
                                        << "默认账本" << QStringList{"1"}
                                        << QStringList{"¥100.00", "¥100.00", "¥0.00", "", "", ""};
    // Book 12 shares digits with books 1 and 2: only its own record counts.
    QTest::newRow("to 12") << "1"
                           << "12"
                           << "十二" << QStringList{"4"} << QStringList{"", "", "", "¥7.00", "¥7.00", "¥0.00"};
    QTest::newRow("to the current book") << "3"
                                         << "3"
                                         << "公司" << QStringList{"5"}
                                         << QStringList{"¥1.00", "¥1.00", "¥0.00", "", "", ""};
}

void TestBooks::switchMakesTheSelectedBookTheOnlyCurrentOne()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, name);
    QFETCH(QStringList, bids);
    QFETCH(QStringList, totals);
    ThreeBooks b;
    Books::makeCurrent(from);
    // Runs again so the ledger starts from the book just made current.
    b.load();
    b.openSwitch();
    // The banner shows the name of the book that was current before the switch.
    QCOMPARE(b.q->bannerText(), sql("select a1 from qx_aa where aid = ?", {from}));
    b.select(to);
    QCOMPARE(b.selectedId(), to);
    b.click(b.q, "bsSkinButton1");
    QVERIFY(b.s.log.shown.isEmpty());
    QVERIFY(!b.q->isVisible());
    QCOMPARE(currentFlags(), to);
    QCOMPARE(b.fr->currentBookId(), to);
    QCOMPARE(b.ledgerName(), name);
    QCOMPARE(b.ledgerBids(), bids);
    QCOMPARE(b.totals(), totals);
    // The list was read again and starts at its first row.
    QCOMPARE(b.selectedRow(), 0);
}

void TestBooks::enterSwitchesAndCancelChangesNothing()
{
    ThreeBooks b;
    b.openSwitch();
    b.select("3");
    b.click(b.q, "bsSkinButton2");
    QVERIFY(!b.q->isVisible());
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    QCOMPARE(b.ledgerName(), QStringLiteral("默认账本"));

    // Opening again keeps the selection; Enter on the grid presses 切  换.
    b.openSwitch();
    // Cancel left book 3 selected, and opening the dialog again keeps that row.
    QCOMPARE(b.selectedId(), QStringLiteral("3"));
    QCOMPARE(b.selectedRow(), b.listedIds().indexOf("3"));
    QTest::keyClick(b.grid(), Qt::Key_Return);
    QVERIFY(!b.q->isVisible());
    QCOMPARE(currentFlags(), QStringLiteral("3"));
    QCOMPARE(b.ledgerName(), QStringLiteral("公司"));
}

void TestBooks::failedSwitchKeepsThePreviousBookCurrent()
{
    ThreeBooks b;
    // The trigger aborts only an update that sets a6 to '1'. The check below then shows book 1
    // still flagged and no other book flagged.
    sql("create temp trigger no_flag before update of a6 on qx_aa when new.a6 = '1' "
        "begin select raise(abort, '文件被锁定'); end");
    b.openSwitch();
    b.select("2");
    b.click(b.q, "bsSkinButton1");
    QCOMPARE(b.s.log.texts(Kind::Error).size(), 1);
    // The cleared flags went back: book 1 is still the one current book.
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    // After the failure the dialog stays open, so another book can be chosen.
    QVERIFY(b.q->isVisible());
    QCOMPARE(b.fr->currentBookId(), QStringLiteral("1"));
    QCOMPARE(b.ledgerBids(), QStringList{"1"});
    b.q->reject();
}

void TestBooks::switchToABookRemovedMeanwhileIsRefused()
{
    ThreeBooks b;
    b.openSwitch();
    b.select("3");
    sql("delete from qx_aa where aid = 3"); // behind the list's back
    b.click(b.q, "bsSkinButton1");
    // The stale selection gives one error and no change of flag, and the list is read again
    // without book 3.
    QCOMPARE(b.s.log.texts(Kind::Error).size(), 1);
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    QCOMPARE(b.fr->currentBookId(), QStringLiteral("1"));
    QVERIFY(!b.listedIds().contains("3"));
    b.q->reject();
}

// Book 1 is refused whether it keeps its first name or has been renamed, and whether it is current
// or not.
void TestBooks::defaultBookIsNeverDeleted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("current");
    QTest::newRow("as created") << "默认账本" << true;
    QTest::newRow("renamed") << "我的账本" << true;
    QTest::newRow("not current") << "默认账本" << false;
}

void TestBooks::defaultBookIsNeverDeleted()
{
    QFETCH(QString, name);
    QFETCH(bool, current);
    ThreeBooks b;
    sql("update qx_aa set a1 = ? where aid = 1", {name});
    if (!current)
        Books::makeCurrent("2");
    const QStringList before = booksInTable();
    b.openSwitch();
    b.select("1");
    b.click(b.q, "bsSkinSpeedButton3");
    QCOMPARE(b.s.log.texts(), QStringList{QStringLiteral("默认账本不能被删除")}); // no question first
    QCOMPARE(booksInTable(), before);
    QCOMPARE(recordCount("1"), QStringLiteral("1"));
    QVERIFY(b.q->isVisible());
    b.q->reject();
}

void TestBooks::deleteNotConfirmedChangesNothing()
{
    ThreeBooks b;
    // Questions are answered No here, so the delete is asked about and then not done.
    b.s.log.answerQuestions(false);
    const QStringList before = booksInTable();
    b.openSwitch();
    b.select("2");
    b.click(b.q, "bsSkinSpeedButton3");
    QCOMPARE(b.s.log.shown.size(), 1);
    QCOMPARE(b.s.log.shown[0].kind, Kind::Question);
    QCOMPARE(b.s.log.shown[0].title, QStringLiteral("删除确认"));
    QCOMPARE(b.s.log.shown[0].text, QStringLiteral("您确定要删除此账本吗?所有相关收支记录也会被清除！！"));
    QCOMPARE(booksInTable(), before);
    QCOMPARE(recordCount("2"), QStringLiteral("2"));
    // The list keeps its descending id order, with book 2 still in it.
    QCOMPARE(b.listedIds(), (QStringList{"12", "3", "2", "1"}));
    b.q->reject();
}

void TestBooks::deleteRemovesTheBookAndExactlyItsRecords()
{
    ThreeBooks b;
    // A detail row on the other connection points at book 2's first record. The count on qx_ua
    // below shows that this row outlives the delete.
    const QString detailed = sql("select min(bid) from qx_ab where b14 = '2'");
    addDetail({.kind = "明细", .record = detailed});
    b.openSwitch();
    b.select("2");
    b.click(b.q, "bsSkinSpeedButton3");
    QCOMPARE(b.s.log.shown.size(), 1); // the question, answered OK
    QVERIFY(b.q->isVisible());         // the dialog stays open
    QCOMPARE(sql("select count(*) from qx_aa where aid = 2"), QStringLiteral("0"));
    QCOMPARE(recordCount("2"), QStringLiteral("0"));
    // Books 1 and 12 keep theirs: the book id is matched exactly.
    QCOMPARE(recordCount("1"), QStringLiteral("1"));
    QCOMPARE(recordCount("12"), QStringLiteral("1"));
    QCOMPARE(recordCount("3"), QStringLiteral("1"));
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_u, "select count(*) from qx_ua where ua6 = ?", {detailed}),
             QStringLiteral("1"));
    QCOMPARE(b.listedIds(), (QStringList{"12", "3", "1"}));
    QCOMPARE(b.selectedId(), QStringLiteral("1")); // the list keeps its place
    // Another book was deleted: the current book and the ledger stay as they were.
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    QCOMPARE(b.ledgerBids(), QStringList{"1"});
    b.q->reject();
}

void TestBooks::deletingTheCurrentBookMakesTheDefaultBookCurrent()
{
    ThreeBooks b;
    Books::makeCurrent("2");
    b.load();
    QCOMPARE(b.ledgerBids(), (QStringList{"3", "2"}));
    b.openSwitch();
    QCOMPARE(child<QLabel>(b.q, "bsSkinStdLabel1")->text(), QStringLiteral("家庭"));
    b.select("2");
    b.click(b.q, "bsSkinSpeedButton3");
    // Deleting the current book raises no error.
    QCOMPARE(b.s.log.texts(Kind::Error), QStringList());
    QCOMPARE(sql("select count(*) from qx_aa where aid = 2"), QStringLiteral("0"));
    // No book is left without the flag: the default book is current, and the ledger shows it.
    QCOMPARE(currentFlags(), QStringLiteral("1"));
    QCOMPARE(b.fr->currentBookId(), QStringLiteral("1"));
    QCOMPARE(b.ledgerName(), QStringLiteral("默认账本"));
    QCOMPARE(b.ledgerBids(), QStringList{"1"});
    QCOMPARE(b.totals(), (QStringList{"¥100.00", "¥100.00", "¥0.00", "", "", ""}));
    QCOMPARE(child<QLabel>(b.q, "bsSkinStdLabel1")->text(), QStringLiteral("默认账本"));
    b.q->reject();

    // A new record goes to the default book, never to the deleted one.
    bool opened = false;
    // The ledger's button opens a record dialog, which the handler closes at once. bookId then
    // shows which book a new record would go to.
    whenModal([&opened](QWidget* w) {
        opened = true;
        static_cast<QDialog*>(w)->reject();
    });
    b.click(b.fr, "bsSkinSpeedButton2");
    QVERIFY(opened);
    QCOMPARE(b.s.f().newIncome->bookId(), QStringLiteral("1"));
}

void TestBooks::failedDeleteKeepsBookAndRecords()
{
    ThreeBooks b;
    Books::makeCurrent("3");
    b.load();
    // Every delete from qx_aa aborts, so the records deleted with the book must come back as well.
    sql("create temp trigger no_delete before delete on qx_aa begin select raise(abort, '文件被锁定'); end");
    const QStringList before = booksInTable();
    b.openSwitch();
    b.select("3");
    b.click(b.q, "bsSkinSpeedButton3");
    QCOMPARE(b.s.log.texts(Kind::Error).size(), 1);
    // The records went back with the book, the flag stayed, and the list shows the book again.
    QCOMPARE(booksInTable(), before);
    QCOMPARE(recordCount("3"), QStringLiteral("1"));
    QCOMPARE(currentFlags(), QStringLiteral("3"));
    // The list is read again and still holds book 3.
    QCOMPARE(b.listedIds(), (QStringList{"12", "3", "2", "1"}));
    QCOMPARE(b.fr->currentBookId(), QStringLiteral("3"));
    b.q->reject();
}

void TestBooks::renameDropsTypedBlanksAndRefusesEmpty()
{
    ThreeBooks b;
    b.openSwitch();
    b.select("3");
    Modal m;
    // Runs while the rename dialog is open. An emptied name is refused first; then typed spaces
    // are dropped, while text inserted directly keeps its space.
    m.expect([&b](QDialog* d) {
        QCOMPARE(d, b.s.f().renameBook);
        QCOMPARE(b.s.f().renameBook->bookId(), QStringLiteral("3"));
        auto* edit = child<QLineEdit>(d, "bsSkinEdit1");
        QCOMPARE(edit->text(), QStringLiteral("公司"));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        b.click(d, "bsSkinButton2");
        QCOMPARE(b.s.log.texts(Kind::Information), QStringList{RenameBookDialog::kEmptyName});
        QVERIFY(d->isVisible());
        QCOMPARE(sql("select a1 from qx_aa where aid = 3"), QStringLiteral("公司"));
        // Each space key is dropped, so the typed text arrives as 新公司.
        type(edit, QStringLiteral("新 公 司"));
        QCOMPARE(edit->text(), QStringLiteral("新公司"));
        edit->insert(QStringLiteral(" 分部")); // pasted text is taken as it is
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    b.click(b.q, "bsSkinSpeedButton1");
    QVERIFY(m.opened);
    // The saved name is the typed part followed by the inserted text, space included.
    QCOMPARE(sql("select a1 from qx_aa where aid = 3"), QStringLiteral("新公司 分部"));
    QCOMPARE(b.column(b.grid(), 1).at(b.listedIds().indexOf("3")), QStringLiteral("新公司 分部"));
    QCOMPARE(b.selectedRow(), 0); // the list was read again
    QCOMPARE(b.ledgerName(), QStringLiteral("默认账本"));
    b.q->reject();
}

void TestBooks::renamedCurrentBookShowsItsNameAtOnce()
{
    ThreeBooks b;
    b.openSwitch();
    // Each call selects a book, renames it through the dialog by pressing Enter, and checks that
    // the dialog opened.
    const auto rename = [&b](const QString& id, const QString& name) {
        b.select(id);
        Modal m;
        m.expect([&b, name](QDialog* d) {
            auto* edit = child<QLineEdit>(d, "bsSkinEdit1");
            edit->clear();
            type(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        b.click(b.q, "bsSkinSpeedButton1");
        QVERIFY(m.opened);
    };
    // Another book renamed: the current one keeps its name.
    rename(QStringLiteral("2"), QStringLiteral("家用"));
    QCOMPARE(b.ledgerName(), QStringLiteral("默认账本"));
    // The current book: the toolbar, what prints read and the open switch dialog name it at once.
    rename(QStringLiteral("1"), QStringLiteral("日常"));
    // Book 1 is the last row because the list is in descending id order.
    QCOMPARE(b.column(b.grid(), 1).last(), QStringLiteral("日常"));
    QCOMPARE(b.ledgerName(), QStringLiteral("日常"));
    QCOMPARE(b.fr->currentBookName(), QStringLiteral("日常"));
    QCOMPARE(b.fr->currentBookId(), QStringLiteral("1"));
    QCOMPARE(b.q->bannerText(), QStringLiteral("日常"));
    QCOMPARE(b.ledgerBids().size(), 1); // still the same book's records
    QVERIFY(b.s.log.shown.isEmpty());
}

void TestBooks::remarkIsWrittenAndMayBeEmptied()
{
    ThreeBooks b;
    b.openSwitch();
    // The remark is written once with text and then as an empty string, to show it can be cleared.
    // Each time, the edit opens holding what the table holds.
    for (const QString& remark : {QStringLiteral("2013年的账"), QString()}) {
        b.select("3");
        Modal m;
        m.expect([&b, remark](QDialog* d) {
            QCOMPARE(d, b.s.f().bookRemark);
            QCOMPARE(b.s.f().bookRemark->bookId(), QStringLiteral("3"));
            auto* edit = child<QLineEdit>(d, "bsSkinEdit1");
            QCOMPARE(edit->text(), sql("select a3 from qx_aa where aid = 3"));
            edit->clear();
            type(edit, remark);
            b.click(d, "bsSkinButton2");
            QVERIFY(!d->isVisible());
        });
        b.click(b.q, "bsSkinSpeedButton2");
        QVERIFY(m.opened);
        // The table and the grid's column 2 both hold exactly what was typed.
        QCOMPARE(sql("select a3 from qx_aa where aid = 3"), remark);
        QCOMPARE(b.column(b.grid(), 2).at(b.listedIds().indexOf("3")), remark);
    }
    QVERIFY(b.s.log.shown.isEmpty());
    b.q->reject();
}

void TestBooks::emptyListRefusesBookOperations_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("rename") << "bsSkinSpeedButton1";
    QTest::newRow("remark") << "bsSkinSpeedButton2";
    QTest::newRow("delete") << "bsSkinSpeedButton3";
    QTest::newRow("switch") << "bsSkinButton1";
}

void TestBooks::emptyListRefusesBookOperations()
{
    QFETCH(QString, button);
    Books b;
    // With every book deleted the list is empty. Each of the four buttons must then show only the
    // no-book message and open nothing.
    sql("delete from qx_aa");
    b.openSwitch();
    QCOMPARE(b.grid()->model()->rowCount(), 0);
    // No dialog may open. Should one be exec()-ed, the zero timer fires inside its loop and closes
    // it; otherwise it fires in the processEvents below and finds nothing.
    bool opened = false;
    // The timer's context is a local object, so the timer's slot cannot run once the test has
    // returned.
    QObject context;
    QTimer::singleShot(0, &context, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    QTest::mouseClick(child<QAbstractButton>(b.q, button), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(b.s.log.texts(), QStringList{QStringLiteral("无账本，请先新建。")});
    QVERIFY(!opened);
    QVERIFY(b.q->isVisible());
    QCOMPARE(sql("select count(*) from qx_aa"), QStringLiteral("0"));
    b.q->reject();
}

void TestBooks::ledgerOpensTheDialogsModally()
{
    // The ledger's link and its new-book button open their dialogs modally, and each Modal handler
    // acts inside the open dialog.
    ThreeBooks b;
    // "[切换]": the banner names the current book; Enter on the list switches to the selected one.
    Modal toSwitch;
    toSwitch.expect([&b](QDialog* d) {
        QCOMPARE(d, b.q);
        QCOMPARE(child<QLabel>(d, "bsSkinStdLabel1")->text(), QStringLiteral("默认账本"));
        // Focus starts on the book list, so Enter there switches at once.
        QCOMPARE(d->focusWidget(), b.grid());
        b.select("12");
        QTest::keyClick(b.grid(), Qt::Key_Return);
    });
    QTest::keyClick(child<QWidget>(b.fr, "bsSkinStdLabel1"), Qt::Key_Return);
    QVERIFY(toSwitch.opened);
    QCOMPARE(b.ledgerName(), QStringLiteral("十二"));
    // Book 12 shows only its own record, record 4.
    QCOMPARE(b.ledgerBids(), QStringList{"4"});

    // "新账本": the dialog opens empty and saves on Enter.
    Modal toNew;
    toNew.expect([&b](QDialog* d) {
        QCOMPARE(d, b.s.f().newBook);
        auto* name = child<QLineEdit>(d, "bsSkinEdit1");
        QCOMPARE(name->text(), QString());
        // The new-book dialog opens with focus in the name edit.
        QCOMPARE(d->focusWidget(), name);
        type(name, QStringLiteral("出差"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    b.click(b.fr, "bsSkinSpeedButton1");
    QVERIFY(toNew.opened);
    QCOMPARE(b.ledgerName(), QStringLiteral("出差"));
    QVERIFY(b.ledgerBids().isEmpty());
    QCOMPARE(currentFlags(), sql("select max(aid) from qx_aa"));
    QVERIFY(b.s.log.shown.isEmpty());
}

void TestBooks::openingKeepsTheSelectedBook()
{
    ThreeBooks b;
    b.openSwitch();
    // Row 2 of the descending list (12, 3, 2, 1) is book 2.
    b.grid()->setCurrentIndex(b.grid()->model()->index(2, 0));
    b.q->reject();
    b.openSwitch();
    QCOMPARE(b.selectedRow(), 2);
    QCOMPARE(b.selectedId(), QStringLiteral("2"));
    QVERIFY(b.grid()->selectionModel()->isRowSelected(2, {}));
    b.q->reject();

    // Books written meanwhile by someone else show on opening; the selected book stays selected
    // where it now is, and a selected book gone meanwhile leaves its place selected.
    Books::addBook(20, QStringLiteral("二十"));
    b.openSwitch();
    QCOMPARE(b.listedIds(), (QStringList{"20", "12", "3", "2", "1"}));
    QCOMPARE(b.selectedId(), QStringLiteral("2"));
    b.q->reject();
    sql("delete from qx_aa where aid = 2");
    b.openSwitch();
    QCOMPARE(b.listedIds(), (QStringList{"20", "12", "3", "1"}));
    QCOMPARE(b.selectedRow(), 3);
    b.q->reject();
}

void TestBooks::oneWheelNotchMovesOneRow()
{
    Books b;
    // 39 more books make the list longer than the grid, so the grid could scroll.
    for (int id = 2; id <= 40; ++id)
        b.addBook(id, QStringLiteral("账本%1").arg(id));
    b.openSwitch();
    QScrollBar* bar = b.grid()->verticalScrollBar();
    b.grid()->setCurrentIndex(b.grid()->model()->index(0, 0));
    QCOMPARE(bar->value(), 0);
    b.wheel(-120); // towards the user: the next, older book
    QCOMPARE(b.selectedRow(), 1);
    // Row 1 is book 39, the list running down from 40.
    QCOMPARE(b.selectedId(), QStringLiteral("39"));
    QCOMPARE(bar->value(), 0); // the grid itself did not scroll
    b.wheel(-960);             // one message, however large
    QCOMPARE(b.selectedRow(), 2);
    b.wheel(120);
    QCOMPARE(b.selectedRow(), 1);
    b.wheel(120);
    b.wheel(120); // already on the first row
    // The first row is where it stops: two notches up from row 1 leave row 0.
    QCOMPARE(b.selectedRow(), 0);
    b.q->reject();
}

QUILLET_TEST_MAIN(TestBooks)
#include "tst_books.moc"
