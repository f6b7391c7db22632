#pragma once

#include "quillet/common/firstuse.h"

#include <QFrame>
#include <QLabel>

#include "quillet/core/records.h"

#include <functional>

class ElidedLabel;
class QTableView;
class QuickSearchPanel;
class RecordListModel;
class Store;
class UsageGuide;
class DetailLinesDialog;
class EditIncomeDialog;
class EditExpenseDialog;
class NewIncomeDialog;
class NewExpenseDialog;
class NewBookDialog;
class BookSwitcher;

// The windows the ledger opens, made when first opened.
struct LedgerDialogs {
    FirstUse<NewBookDialog> newBook;
    FirstUse<BookSwitcher> switchBook;
    FirstUse<NewIncomeDialog> newIncome;
    FirstUse<NewExpenseDialog> newExpense;
    FirstUse<EditIncomeDialog> editIncome;
    FirstUse<EditExpenseDialog> editExpense;
    FirstUse<DetailLinesDialog> details;
    FirstUse<UsageGuide> help;
};

// A link-like caption ("[切换]") that reacts to the mouse and, once it has focus, to Enter and Space.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The ledger of the current book. It shows the store's current book row and reloads its records
// and totals when the store says the current book or the records changed.
class LedgerFrame : public QFrame {
    Q_OBJECT
public:
    // What the frame needs of the rest of the program once the store exists.
    struct Context {
        Store* store = nullptr;
        // 导 入 into the book.
        std::function<void(QWidget* parent, const Book& book)> importRecords;
    };

    explicit LedgerFrame(QWidget* parent = nullptr);
    // Binds the frame to the store once it exists.
    void bindData(const Context& context);
    void setDialogs(const LedgerDialogs& dialogs) { dialogs_ = dialogs; }

    // The current book's id and name; empty when no book is current.
    QString currentBookId() const;
    QString currentBookName() const;

    // Reads which book is current and shows its name.
    void openCurrentBook();
    // Reload of the ledger list for the current book (no titles, no totals).
    void reloadLedger();
    // Book-total refresh for the current book.
    void refreshTotals();
    // The plain column titles, which removes any sort arrow.
    void resetTitles();

    // Navigation item "账 本": this frame alone visible, ledger reloaded, plain titles.
    void showLedger();

    // 新收入 and 新支出 for the current book, also the welcome frame's shortcuts.
    void openNewIncome();
    void openNewExpense();
    // A title click: sorts by the column, ascending and descending in turn.
    void sortByColumn(int column);
    // The order the next title click sorts in; one order for all columns.
    Qt::SortOrder nextSortOrder() const { return nextOrder_; }

    RecordListModel* ledgerModel() const { return model_; }

Q_SIGNALS:
    // The main window shows this frame alone.
    void showRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    QWidget* buildBanner();
    QWidget* buildToolbar();
    QWidget* buildHeaderStrip();
    QWidget* buildTotals();
    void bindGrid();
    void placeHeaderStrip();
    bool ledgerIsEmpty() const;
    void showTotals(const BookTotals& totals);
    void showBookName();
    // The record of the grid's current row (the first when none is current); empty when none.
    Record currentRecord() const;

    void onNewBook();
    void onSwitchBook();    // [切换]
    void onShowDetails();   // 明 细, or a double click on a record
    void onEditRecord();    // 修改选中
    void onDeleteRecord();  // 删除选中
    void showSearchPanel(); // 速 查
    void onRefresh();       // 刷新
    void onPrint();         // 打 印
    void onHelp();          // 帮 助
    void onExport();        // 导 出: the rows as listed (search and sort kept), the book's totals
    void onImport();        // 导 入: records from a file into the current book

    Store* store_ = nullptr;
    std::function<void(QWidget*, const Book&)> importRecords_;
    LedgerDialogs dialogs_;
    RecordListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    ElidedLabel* bookName_ = nullptr;
    QuickSearchPanel* search_ = nullptr;
    QWidget* headerStrip_ = nullptr;
    QLabel* stripCash_ = nullptr;
    QLabel* stripIncome_ = nullptr;
    QLabel* stripExpense_ = nullptr;
    QLabel* totals_[6] = {};
    BookTotals bookTotals_; // as the labels show them
    Qt::SortOrder nextOrder_ = Qt::AscendingOrder;
};
