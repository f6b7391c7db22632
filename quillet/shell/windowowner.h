#pragma once

#include "quillet/common/firstuse.h"

class MainWindow;
class SqliteStore;
class UsageGuide;
class AboutDialog;
class CustomerServiceWindow;
class NewIncomeDialog;
class NewExpenseDialog;
class EditIncomeDialog;
class NewBookDialog;
class BookSwitcher;
class EditExpenseDialog;
class BookRemarkDialog;
class RenameBookDialog;
class PickListDialog;
class DetailLinesDialog;
class EditDetailDialog;
class NewDetailDialog;
class PasswordDialog;
class ShopWindow;
class StatisticsDialog;

// The windows of one run. The main window and the store exist from the start; the others are
// made when first used (opened, or asked for by a test or benchmark).
struct ProgramWindows {
    MainWindow* main = nullptr;
    SqliteStore* store = nullptr;
    FirstUse<UsageGuide> usageGuide;
    FirstUse<AboutDialog> about;
    FirstUse<CustomerServiceWindow> customerService;
    FirstUse<NewIncomeDialog> newIncome;
    FirstUse<NewExpenseDialog> newExpense;
    FirstUse<EditIncomeDialog> editIncome;
    FirstUse<NewBookDialog> newBook;
    FirstUse<BookSwitcher> bookSwitcher;
    FirstUse<EditExpenseDialog> editExpense;
    FirstUse<BookRemarkDialog> bookRemark;
    FirstUse<RenameBookDialog> renameBook;
    FirstUse<PickListDialog> pickLists;
    FirstUse<DetailLinesDialog> detailLines;
    FirstUse<EditDetailDialog> editDetail;
    FirstUse<NewDetailDialog> newDetail;
    FirstUse<PasswordDialog> password;
    FirstUse<ShopWindow> shop;
    FirstUse<StatisticsDialog> statistics;
};

// Owns the windows of one run: creates the main window and the store, and says how each other
// window is made when first used (the store and the few others it needs, the requests between them);
// destroys what was made, the main window and the store last. A data file error throws, and
// what was created is destroyed again.
class WindowOwner {
public:
    WindowOwner();
    ~WindowOwner();
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;

    const ProgramWindows& windows() const { return f_; }

private:
    void destroy() noexcept;
    ProgramWindows f_;
};
