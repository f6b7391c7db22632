// The program on the smallest screen it is made for: 800 by 560 logical pixels (1280 by 900 at a
// display scale of 150 %). Run at several scales (QT_SCALE_FACTOR), see CMakeLists.txt.
#include "quilletsession.h"

#include "quillet/books/bookremarkdialog.h"
#include "quillet/books/bookswitcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/books/renamebookdialog.h"
#include "quillet/details/detaillinesdialog.h"
#include "quillet/details/editdetaildialog.h"
#include "quillet/details/newdetaildialog.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/entries/picklistdialog.h"
#include "quillet/info/aboutdialog.h"
#include "quillet/info/customerservicewindow.h"
#include "quillet/info/framehelp.h"
#include "quillet/info/shopwindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/ledgers/periodreportframe.h"
#include "quillet/ledgers/receivablesframe.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/elidedlabel.h"
#include "quillet/widgets/figuredelegate.h"
#include "quillet/widgets/foldingbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Checks that the program fits the smallest window it is made for, kSmallest, and stays usable
// there. The Small fixture builds a session with the print layouts installed, fixes the reports'
// "today", renames book 1, adds two records, then shows and activates the main window; open()
// switches to a frame through a MainWindow member pointer and resizes the window to kSmallest. The
// helpers least, fits and onWindow turn "fits" into sizes and rectangles. Dialogs the session
// already holds are measured directly. The others are opened as a person would, with a whenModal
// callback registered before the opening action, which measures the window and closes it.
constexpr QSize kSmallest(800, 560);
// Written into book 1 by Small and compared whole by bookNameIsWholeWhereThereIsRoom.
const QString kBookName = QStringLiteral("晨光文具店");

// Passed to each QuilletSession as its setup step; copies three layout files from the build folder
// into the program folder, and stops the whole run with qFatal when any copy fails (QFile::copy
// also fails if the target already exists).
void installLayouts(const TempProgramFolder& folder)
{
    // QFile::copy does not create folders, so the print folder has to exist before the loop.
    QDir().mkpath(folder.file(QStringLiteral("print")));
    for (const char* name : {"print/ab.json", "print/wl.json", "print/szbb.json"}) {
        const QString from = QDir(TempProgramFolder::buildDir()).filePath(QString::fromLatin1(name));
        if (!QFile::copy(from, folder.file(QString::fromLatin1(name))))
            qFatal("cannot install %s", name);
    }
}

QString sizeText(const QSize& s)
{
    // For example QSize(800, 560) gives "800×560"; used in failure messages and in the qInfo
    // lines.
    return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
}

// The least size a window can be given: its own minimum or what its layout needs.
QSize least(const QWidget* w)
{
    // expandedTo takes the larger value of each dimension: a size hint of 700×600 and a minimum of
    // 820×0 give 820×600.
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

bool fits(const QSize& s)
{
    // Both dimensions must be at most the smallest screen's; 800×561 fails on height alone.
    return s.width() <= kSmallest.width() && s.height() <= kSmallest.height();
}

// A widget a person can see: shown, and wholly inside the window.
bool onWindow(QWidget* w)
{
    // isVisibleTo(window) is false when the widget or an ancestor is hidden; isVisible also needs
    // the window itself to be shown.
    if (!w->isVisibleTo(w->window()) || !w->isVisible())
        return false;
    // The widget's rectangle in window coordinates; contains needs all of it, so a button cut off
    // by the right edge counts as off the window.
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return w->window()->rect().contains(r);
}

// One quillet shown at the smallest size, book 1 named and holding a few records.
struct Small {
    Small()
    {
        // Both frames get the same fixed day, so the records of 2024-03-01 and 2024-12-05 fall
        // before and after it at every run.
        ReceivablesFrame::today = [] { return QDate(2024, 6, 30); };
        PeriodReportFrame::today = [] { return QDate(2024, 6, 30); };
        // Renames book 1 through the conn_qx_m connection before the window is shown, so the
        // ledger's label reads kBookName.
        QuilletSession::sql(QStringLiteral("conn_qx_m"), QStringLiteral("update qx_aa set a1 = ? where aid = 1"),
                            {kBookName});
        // The arguments are book, category, date, summary, party and three amounts; in both
        // records the third amount is the first minus the second (3333333333.33 − 0, 2500 − 2000 =
        // 500). The ten-digit income is what amountsAndDatesShowWhole looks for.
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2024-03-01"), QStringLiteral("货款"),
                  QStringLiteral("甲"),
                  {QStringLiteral("3333333333.33"), QStringLiteral("0"), QStringLiteral("3333333333.33")});
        addRecord(QStringLiteral("1"), QStringLiteral("支出"), QStringLiteral("2024-12-05"), QStringLiteral("房租"),
                  QStringLiteral("乙"), {QStringLiteral("2500"), QStringLiteral("2000"), QStringLiteral("500")});
        // Shown and activated only after the data is in place, so the first frame displays it.
        s.showMain();
        QApplication::setActiveWindow(m);
        QVERIFY(QTest::qWaitForWindowActive(m));
    }
    // Declared before m, so the session exists when m is initialised from s.f().main; the
    // constructor body runs after both.
    QuilletSession s{installLayouts};
    MainWindow* m = s.f().main;

    // Shows a frame in a window of the smallest size (larger if the window cannot be that small).
    void open(void (MainWindow::*item)())
    {
        (m->*item)();
        // Resized after the frame is switched, so the size applies with that frame shown; Qt does
        // not go below a widget's minimum size, so a window that cannot be this small stays
        // larger, which callers then catch.
        m->resize(kSmallest);
        // Lets the resize and the layout settle before anything is measured.
        QApplication::processEvents();
        QTest::qWait(20);
    }
};

// Pairs a frame's object name with the MainWindow slot that shows it; kFrames gives one data row
// per entry.
struct FrameItem {
    const char* frame;
    void (MainWindow::*open)();
};

const FrameItem kFrames[] = {
    {"Fr_wel1", &MainWindow::onLock},
    {"Fr_zhangben1", &MainWindow::onLedger},
    {"Fr_shouru1", &MainWindow::onIncomeSummary},
    {"Fr_zhichu1", &MainWindow::onExpenseSummary},
    {"Fr_wanglai1", &MainWindow::onReceivables},
    {"Fr_shouzhi1", &MainWindow::onPeriodReport},
};

} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Runs before every test, so each sees the program as offline.
        MainWindow::internetState = [] { return connectivity::State::Offline; };
    }
    void mainWindowStartsWithinTheScreen();
    void mainWindowFitsWithEveryButtonReachable_data();
    void mainWindowFitsWithEveryButtonReachable();
    void foldedButtonsKeepTheirKeys();
    void searchInputsAreReachable();
    void bookNameIsWholeWhereThereIsRoom();
    void amountsAndDatesShowWhole();
    void dialogsFit_data();
    void dialogsFit();
};

// The first start on a small screen: the window is not larger than the screen's free area.
void TestSmallScreen::mainWindowStartsWithinTheScreen()
{
    QuilletSession s{installLayouts};
    MainWindow* m = s.f().main;
    s.showMain();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    const QRect area = m->screen()->availableGeometry();
    // At a high QT_SCALE_FACTOR the screen's free area can be below 800×560 logical pixels; the
    // check would then say nothing about the window.
    if (area.width() < kSmallest.width() || area.height() < kSmallest.height())
        QSKIP("the screen at this scale is smaller than the smallest one the windows are made for");
    // frameGeometry includes the window decorations, so the title bar must fit as well.
    QVERIFY2(area.contains(m->frameGeometry()), qPrintable(sizeText(m->frameGeometry().size())));
}

void TestSmallScreen::mainWindowFitsWithEveryButtonReachable_data()
{
    QTest::addColumn<int>("frame");
    // Each row is named by the frame's object name and carries its index into kFrames.
    for (int i = 0; i < int(std::size(kFrames)); ++i)
        QTest::newRow(kFrames[i].frame) << i;
}

void TestSmallScreen::mainWindowFitsWithEveryButtonReachable()
{
    QFETCH(int, frame);
    Small t;
    t.open(kFrames[frame].open);
    auto* shown = child<QWidget>(t.m, QString::fromLatin1(kFrames[frame].frame));
    QVERIFY(shown->isVisible());
    // Measured with the frame shown; the size must fit, and then the window must really have
    // reached exactly kSmallest.
    const QSize need = least(t.m);
    qInfo("least size of the main window with %s: %s", kFrames[frame].frame, qPrintable(sizeText(need)));
    QVERIFY2(fits(need), qPrintable(sizeText(need)));
    QTRY_COMPARE(t.m->size(), kSmallest);

    // Every button of the frame's toolbar is on the window, or in the toolbar's » menu, whose
    // entry presses it.
    auto* bar = shown->findChild<QWidget*>(QStringLiteral("toolbar"));
    // Returns before any button check when the frame has no child named toolbar.
    if (!bar)
        return; // the welcome frame has none
    auto* folding = qobject_cast<FoldingBar*>(bar);
    // findChildren searches recursively, so every tool button below the toolbar is checked; the
    // one named moreTools is skipped.
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
        if (b->objectName() == QLatin1String("moreTools"))
            continue;
        if (onWindow(b))
            continue;
        // A button that is not on the window fails at once unless the toolbar is a FoldingBar,
        // which can fold it.
        QVERIFY2(folding, qPrintable(b->text() + QStringLiteral(" is off the window")));
        QVERIFY2(folding->foldedButtons().contains(b),
                 qPrintable(b->text() + QStringLiteral(" is neither shown nor folded")));
        QVERIFY(onWindow(folding->moreButton()));
        // Matches by text; when several entries share a text, the last one is taken.
        QAction* entry = nullptr;
        for (QAction* a : folding->moreButton()->menu()->actions())
            if (a->text() == b->text())
                entry = a;
        QVERIFY2(entry, qPrintable(b->text()));
        QVERIFY(entry->isEnabled());
        // Counts clicks on the toolbar button itself, so the check shows that the menu entry
        // forwards to the button.
        QSignalSpy pressed(b, &QToolButton::clicked);
        // Whatever the button opens is closed again.
        QTimer* watch = whenModal([](QWidget* modal) { modal->close(); }, 1500);
        entry->trigger();
        QCOMPARE(pressed.count(), 1);
        delete watch;
        // Lets the closing finish before the next button is tried.
        QApplication::processEvents();
    }
}

// Alt+H presses 往来对账's 帮 助 while it is folded into the » menu.
void TestSmallScreen::foldedButtonsKeepTheirKeys()
{
    Small t;
    t.open(&MainWindow::onReceivables);
    auto* bar = qobject_cast<FoldingBar*>(t.m->receivablesFrame()->findChild<QWidget*>(QStringLiteral("toolbar")));
    QVERIFY(bar);
    auto* help = t.m->receivablesFrame()->findChild<QToolButton*>(QStringLiteral("helpButton"));
    QVERIFY(help);
    // Which buttons are folded depends on the scale factor, so at scales where 帮 助 stays on the
    // toolbar there is nothing to test.
    if (!bar->foldedButtons().contains(help))
        QSKIP("帮 助 is not folded at this scale");
    QString title;
    // Records the title of the window that opens and closes it.
    QTimer* watch = whenModal(
        [&title](QWidget* modal) {
            title = modal->windowTitle();
            modal->close();
        },
        3000);
    // Sent to the frame's grid, not to the button, so only the shortcut can reach the folded
    // button.
    QTest::keySequence(child<QTableView>(t.m->receivablesFrame(), "ledgerGrid"), QKeySequence(Qt::ALT | Qt::Key_H));
    // Waits until the callback has seen the help window for this frame.
    QTRY_COMPARE(title, QStringLiteral("使用指南：往来对账"));
    delete watch;
}

void TestSmallScreen::searchInputsAreReachable()
{
    Small t;
    t.open(&MainWindow::onLedger);
    LedgerFrame* ledger = t.m->ledgerFrame();
    // Ctrl+F opens the panel in the category box whether 速 查 is shown or folded.
    QTest::keyClick(ledger->window(), Qt::Key_F, Qt::ControlModifier);
    auto* panel = child<QWidget>(ledger, QStringLiteral("sucha"));
    QTRY_VERIFY(panel->isVisible());
    auto* category = child<QComboBox>(panel, QStringLiteral("cbLeibie"));
    QTRY_COMPARE(QApplication::focusWidget(), category);
    // The expected tab order, starting at the category box that Ctrl+F focuses.
    const QStringList order = {QStringLiteral("cbLeibie"),      QStringLiteral("cbZhaiyao"),
                               QStringLiteral("cbDanwei"),      QStringLiteral("cbNian"),
                               QStringLiteral("cbYue"),         QStringLiteral("bsSkinButton1"),
                               QStringLiteral("bsSkinButton2"), QStringLiteral("bsSkinSpeedButton10")};
    auto* inputs = child<QScrollArea>(panel, QStringLiteral("suchaInputs"));
    for (const QString& name : order) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // An editable box has the focus in its line edit.
        QWidget* control =
            focused->objectName().isEmpty() && focused->parentWidget() ? focused->parentWidget() : focused;
        QCOMPARE(control->objectName(), name);
        QVERIFY2(onWindow(control), qPrintable(name));
        // Controls inside the scroll area must also lie wholly in its viewport, that is, scrolled
        // into view when focused.
        if (inputs->isAncestorOf(control)) {
            const QRect inView(control->mapTo(inputs->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(inputs->viewport()->rect().contains(inView),
                     qPrintable(name + QStringLiteral(" is scrolled away")));
        }
        // Tab moves to the next control; the focus after the last name is never checked.
        QTest::keyClick(focused, Qt::Key_Tab);
    }
}

void TestSmallScreen::bookNameIsWholeWhereThereIsRoom()
{
    Small t;
    t.open(&MainWindow::onLedger);
    auto* name = child<ElidedLabel>(t.m->ledgerFrame(), QStringLiteral("lblZhangben"));
    // At the smallest size the label must still carry the whole name, and it and the new-book
    // button must be on the window.
    QCOMPARE(name->text(), kBookName);
    QVERIFY(onWindow(name));
    auto* newBook = child<QToolButton>(t.m->ledgerFrame(), QStringLiteral("bsSkinSpeedButton1"));
    QVERIFY(onWindow(newBook));
    // Wider, every button comes back out of the menu and the name stays whole.
    t.m->resize(1200, 700);
    QTRY_COMPARE(t.m->size(), QSize(1200, 700));
    auto* bar = child<FoldingBar>(t.m->ledgerFrame(), QStringLiteral("toolbar"));
    // Waits until the bar has unfolded every button; the » button is then hidden.
    QTRY_VERIFY(bar->foldedButtons().isEmpty());
    QVERIFY(!bar->moreButton()->isVisible());
    QCOMPARE(name->text(), kBookName);
}

// A large amount widens its column instead of reading ### or "3333333…"; the book switcher shows
// each creation date whole.
void TestSmallScreen::amountsAndDatesShowWhole()
{
    Small t;
    t.open(&MainWindow::onLedger);
    auto* grid = child<QTableView>(t.m->ledgerFrame(), QStringLiteral("bsSkinDBGrid1"));
    auto* delegate = qobject_cast<FigureDelegate*>(grid->itemDelegate());
    QVERIFY(delegate);
    int row = -1;
    // Takes the last row whose category column reads 收入.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 1).data().toString() == QStringLiteral("收入"))
            row = r;
    QVERIFY(row >= 0);
    for (const int column : {5, 7}) {
        const QModelIndex cell = grid->model()->index(row, column);
        // Columns 5 and 7 hold the income's amounts; the text may come with or without thousands
        // separators.
        QVERIFY2(cell.data().toString().startsWith(QStringLiteral("3,333,333,333.33")) ||
                     cell.data().toString().startsWith(QStringLiteral("3333333333.33")),
                 qPrintable(cell.data().toString()));
        // Scrolled into view so the delegate works on a cell that is actually laid out.
        grid->scrollTo(cell);
        // The text the delegate would draw must equal the whole value, not an elided or ### form.
        QTRY_COMPARE(delegate->shownText(grid, cell), cell.data().toString());
    }

    QString cut;
    // Registered before the Return key press that opens the book switcher.
    whenModal([&](QWidget* modal) {
        // The guard closes the window even when a QVERIFY below returns from the lambda early.
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto* books = child<QTableView>(modal, QStringLiteral("bsSkinDBGrid1"));
        QVERIFY(books->model()->rowCount() > 0);
        for (int r = 0; r < books->model()->rowCount(); ++r) {
            for (int c = 0; c < books->model()->columnCount(); ++c) {
                const QModelIndex cell = books->model()->index(r, c);
                if (c == 1 || c == 2)
                    continue; // name and remark may be long; their tooltips say them
                const QRect rect = books->visualRect(cell);
                const int wide = books->fontMetrics().horizontalAdvance(cell.data().toString());
                // A cell counts as cut when it lies outside the viewport or its text plus 8 pixels
                // is wider than the cell: an 80-pixel date in an 85-pixel cell needs 88 and is
                // cut.
                if (!books->viewport()->rect().contains(rect) || wide + 8 > rect.width())
                    cut += cell.data().toString() + QLatin1Char(' ');
            }
        }
    });
    child<QLabel>(t.m->ledgerFrame(), QStringLiteral("bsSkinStdLabel1"))->setFocus();
    QTest::keyClick(child<QLabel>(t.m->ledgerFrame(), QStringLiteral("bsSkinStdLabel1")), Qt::Key_Return);
    // Lists every cut value, each followed by a space.
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void TestSmallScreen::dialogsFit_data()
{
    QTest::addColumn<QString>("dialog");
    // Names found in the forms map below are measured directly; the rest are opened by user
    // actions.
    for (const char* name :
         {"help",          "about",       "hezi",         "new_shouru",     "new_zhichu",  "edit_shouru",
          "new_zhangben",  "qiehuan",     "edit_zhichu",  "qiehuan_beizhu", "qiehuan_cmm", "list",
          "mingxi",        "edit_mingxi", "new_mingxi",   "set_mima",       "tobrisk",     "zongtongji",
          "print preview", "import",      "open records", "settle",         "frame help",  "import statement"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSmallScreen::dialogsFit()
{
    QFETCH(QString, dialog);
    Small t;
    const ProgramWindows& f = t.s.f();
    // Windows the session already holds, measured without being opened.
    const QMap<QString, QWidget*> forms = {
        {QStringLiteral("help"), (QWidget*)f.usageGuide},
        {QStringLiteral("about"), (QWidget*)f.about},
        {QStringLiteral("hezi"), (QWidget*)f.customerService},
        {QStringLiteral("new_shouru"), (QWidget*)f.newIncome},
        {QStringLiteral("new_zhichu"), (QWidget*)f.newExpense},
        {QStringLiteral("edit_shouru"), (QWidget*)f.editIncome},
        {QStringLiteral("new_zhangben"), (QWidget*)f.newBook},
        {QStringLiteral("qiehuan"), (QWidget*)f.bookSwitcher},
        {QStringLiteral("edit_zhichu"), (QWidget*)f.editExpense},
        {QStringLiteral("qiehuan_beizhu"), (QWidget*)f.bookRemark},
        {QStringLiteral("qiehuan_cmm"), (QWidget*)f.renameBook},
        {QStringLiteral("list"), (QWidget*)f.pickLists},
        {QStringLiteral("mingxi"), (QWidget*)f.detailLines},
        {QStringLiteral("edit_mingxi"), (QWidget*)f.editDetail},
        {QStringLiteral("new_mingxi"), (QWidget*)f.newDetail},
        {QStringLiteral("set_mima"), (QWidget*)f.password},
        {QStringLiteral("tobrisk"), (QWidget*)f.shop},
        {QStringLiteral("zongtongji"), (QWidget*)f.statistics},
    };
    QSize need;
    // QMap::value gives nullptr for a name that is not in the map, so those names take the else
    // branch.
    if (QWidget* form = forms.value(dialog)) {
        QVERIFY(form->isWindow());
        need = least(form);
    } else {
        // The windows made when they are opened: opened as a person does, measured, closed.
        auto measure = [&need] {
            whenModal([&need](QWidget* modal) {
                need = least(modal);
                modal->close();
            });
        };
        if (dialog == QLatin1String("print preview")) {
            t.open(&MainWindow::onLedger);
            measure();
            child<QToolButton>(t.m->ledgerFrame(), "bsSkinSpeedButton9")->click();
        } else if (dialog.startsWith(QLatin1String("import"))) {
            // A table and a statement: each shows other controls.
            const QString file = t.s.folder.file(QStringLiteral("in.csv"));
            QFile csv(file);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write(dialog == QLatin1String("import")
                          ? "类别,日期,摘要,单位名称,总额,已收/已付\n收入,2024-01-02,货款,丙,10,10\n"
                          : "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号\n"
                            "2024-01-02 10:00:00,餐饮美食,某某面馆,/,午餐,支出,12.00,余额,交易成功,2024010200001\n");
            csv.close();
            // Answers the open-file chooser with the CSV just written, so no file dialog appears;
            // the guard resets the chooser when the branch ends.
            report::setOpenChooser([file](QWidget*, const QString&) { return file; });
            const auto forget = qScopeGuard([] { report::setOpenChooser({}); });
            t.open(&MainWindow::onLedger);
            // It starts small enough for the screen, with every control of the file's kind on it.
            QSize start;
            QString hidden;
            whenModal([&](QWidget* modal) {
                need = least(modal);
                start = modal->size();
                for (QWidget* w : modal->findChildren<QWidget*>()) {
                    // Buttons and boxes the window shows but that are not wholly on it are
                    // collected by name.
                    if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisibleTo(modal) &&
                        !onWindow(w))
                        hidden += w->objectName() + QLatin1Char(' ');
                }
                modal->close();
            });
            child<QToolButton>(t.m->ledgerFrame(), "btnImport")->click();
            qInfo("start size of %s: %s", qPrintable(dialog), qPrintable(sizeText(start)));
            // An invalid start size means the callback never ran, that is, the import window did
            // not open.
            QVERIFY2(start.isValid() && fits(start), qPrintable(sizeText(start)));
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        } else if (dialog == QLatin1String("open records") || dialog == QLatin1String("settle")) {
            t.open(&MainWindow::onReceivables);
            ReceivablesFrame* r = t.m->receivablesFrame();
            auto* grid = child<QTableView>(r, "ledgerGrid");
            QVERIFY(grid->model()->rowCount() > 0);
            // The first row is selected because both windows act on the selected record.
            grid->setCurrentIndex(grid->model()->index(0, 0));
            measure();
            if (dialog == QLatin1String("settle"))
                child<QToolButton>(r, "receiveButton")->click();
            else
                r->openRecordsOfSelected();
        } else if (dialog == QLatin1String("frame help")) {
            measure();
            // Opened directly for the period report page, with the main window as parent.
            framehelp::show(framehelp::Page::PeriodReport, t.m);
        }
        // A default QSize is invalid, so need stays invalid when no window reached the callback.
        QVERIFY2(need.isValid(), qPrintable(dialog + QStringLiteral(" did not open")));
    }
    qInfo("least size of %s: %s", qPrintable(dialog), qPrintable(sizeText(need)));
    // Whether measured directly or through a callback, the least size must fit 800×560.
    QVERIFY2(fits(need), qPrintable(sizeText(need)));
}

QUILLET_TEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
