/*
 * Builds the windows of one run: the main window and the SQLite store at once, then for every
 * other window a FirstUse factory that makes it with the store, parents it to the main window
 * where one is given, and wires it to its neighbours. The factories capture the ProgramWindows by
 * reference, so each one reads the other holders as they stand when it runs. If anything in the
 * constructor throws, destroy() removes what exists and the exception goes on. The destructor
 * calls the same destroy().
 */
#include "quillet/shell/windowowner.h"

#include "quillet/books/bookremarkdialog.h"
#include "quillet/books/bookswitcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/books/renamebookdialog.h"
#include "quillet/common/handler.h"
#include "quillet/core/sqlitestore.h"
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
#include "quillet/info/shopwindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/welcomeframe.h"

#include <QLineEdit>

#include <memory>

namespace {

// Made and wired, or not made at all.
template <typename T, typename Wire> T* made(T* window, Wire wire)
{
    // The window is owned here while wire runs: if the wiring throws, the unique_ptr deletes it
    // and the caller gets nothing. Ownership passes to the caller only after wire returns.
    std::unique_ptr<T> owned(window);
    wire(window);
    return owned.release();
}

} // namespace

WindowOwner::WindowOwner()
{
    ProgramWindows& f = f_;
    // A constructor that throws never reaches the destructor, so the catch below is the only
    // cleanup for whatever was already created.
    try {
        f.main = new MainWindow;
        // Created after the main window so bindData can hand it over at once. A data file error
        // thrown here leaves only the main window for destroy() to delete.
        f.store = new SqliteStore;
        f.main->bindData(f.store);
        SqliteStore* data = f.store;
        // The windows that speak to the store only in the terms of the books.
        Store* store = data;
        f.usageGuide = FirstUse<UsageGuide>([] { return new UsageGuide; });
        f.about = FirstUse<AboutDialog>([] { return new AboutDialog; });
        // The connection is asked once, when a web window is first opened.
        f.customerService =
            FirstUse<CustomerServiceWindow>([] { return new CustomerServiceWindow(MainWindow::internetState()); });
        // The entry dialogs and the pick-list dialog are made once and kept: the edit dialogs'
        // calendars keep the day last picked (the income one stays open), the pick lists their row.
        const auto entry = [&f](EntryDialog* e) { e->setPickList(f.pickLists); };
        // The entry lambda gives the dialog f.pickLists as it stands when the dialog is first
        // made, not as it stands at this point, where it is not yet assigned.
        f.newIncome =
            FirstUse<NewIncomeDialog>([&f, store, entry] { return made(new NewIncomeDialog(store, f.main), entry); });
        f.newExpense =
            FirstUse<NewExpenseDialog>([&f, store, entry] { return made(new NewExpenseDialog(store, f.main), entry); });
        f.editIncome =
            FirstUse<EditIncomeDialog>([&f, store, entry] { return made(new EditIncomeDialog(store, f.main), entry); });
        // Keeps the creation date last picked between openings.
        f.newBook = FirstUse<NewBookDialog>([&f, store] { return new NewBookDialog(store, f.main); });
        // Keeps the book selected last between openings.
        f.bookSwitcher = FirstUse<BookSwitcher>([&f, store] {
            // Because f is captured by reference, the rename and remark holders are read when the
            // switcher is made. Here in the constructor they are still unassigned, since they are
            // set further down.
            return made(new BookSwitcher(store, f.main),
                        [&f](BookSwitcher* q) { q->setBookEditors(f.renameBook, f.bookRemark); });
        });
        f.editExpense = FirstUse<EditExpenseDialog>(
            [&f, store, entry] { return made(new EditExpenseDialog(store, f.main), entry); });
        f.bookRemark = FirstUse<BookRemarkDialog>([&f, store] { return new BookRemarkDialog(store, f.main); });
        f.renameBook = FirstUse<RenameBookDialog>([&f, store] { return new RenameBookDialog(store, f.main); });
        f.pickLists = FirstUse<PickListDialog>([&f, store] { return new PickListDialog(store, f.main); });
        f.detailLines = FirstUse<DetailLinesDialog>([&f, store] {
            return made(new DetailLinesDialog(store, f.main), [&f](DetailLinesDialog* m) {
                // The dialog is the context of both connections, so they end with it. An add
                // request opens the new-detail dialog for the given id, and an edit request opens
                // the edit dialog for the chosen line.
                onSignal(m, &DetailLinesDialog::addRequested, m, [&f](const QString& id) { f.newDetail->openFor(id); });
                onSignal(m, &DetailLinesDialog::editRequested, m,
                         [&f](const Detail& line) { f.editDetail->openFor(line); });
            });
        });
        f.editDetail = FirstUse<EditDetailDialog>([&f, store] { return new EditDetailDialog(store, f.main); });
        f.newDetail = FirstUse<NewDetailDialog>([&f, store] { return new NewDetailDialog(store, f.main); });
        f.password = FirstUse<PasswordDialog>([&f, store] {
            return made(new PasswordDialog(store), [&f](PasswordDialog* d) {
                // However it closes, the lock follows the password and the welcome frame shows.
                onSignal(d, &QDialog::finished, f.main, [main = f.main] {
                    // The lock state is set first and the frame shown after, so the welcome frame
                    // appears in the state the rule has just set.
                    main->applyLockRule();
                    main->showFrame(main->welcomeFrame());
                });
            });
        });
        f.shop = FirstUse<ShopWindow>([] { return new ShopWindow(MainWindow::internetState()); });
        // Of all these windows, only the statistics dialog takes the concrete SqliteStore rather
        // than the Store view.
        f.statistics = FirstUse<StatisticsDialog>([data] { return new StatisticsDialog(data); });

        // The usage guide is handed to both the main window and the ledger frame.
        f.main->bindDialogs({f.usageGuide, f.about, f.customerService, f.statistics, f.password, f.shop});
        f.main->ledgerFrame()->setDialogs({f.newBook, f.bookSwitcher, f.newIncome, f.newExpense, f.editIncome,
                                           f.editExpense, f.detailLines, f.usageGuide});
    } catch (...) {
        // destroy() copes with a half-built set: null pointers and holders that were never made
        // delete nothing.
        destroy();
        throw;
    }
}

WindowOwner::~WindowOwner()
{
    destroy();
}

void WindowOwner::destroy() noexcept
{
    ProgramWindows& f = f_;
    // Deleted in the exact reverse of the order the holders are set up. Each window parented to
    // the main window is deleted before it, which takes the window off the main window's children,
    // so deleting the main window never deletes it a second time.
    delete f.statistics.made();
    delete f.shop.made();
    delete f.password.made();
    delete f.newDetail.made();
    delete f.editDetail.made();
    delete f.detailLines.made();
    delete f.pickLists.made();
    delete f.renameBook.made();
    delete f.bookRemark.made();
    delete f.editExpense.made();
    delete f.bookSwitcher.made();
    delete f.newBook.made();
    delete f.editIncome.made();
    delete f.newExpense.made();
    delete f.newIncome.made();
    delete f.customerService.made();
    delete f.about.made();
    delete f.usageGuide.made();
    // The store goes after the main window, so the main window, which is bound to it, never
    // outlives it.
    delete f.main;
    delete f.store;
    // Cleared so the pointers are null again and a repeated call finds nothing left to delete.
    f = ProgramWindows{};
}
