#pragma once

#include <QFrame>
#include <QUrl>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QTextBrowser;
class QToolButton;
class Store;
class WebPage;

// The start page: banner, picture shortcuts, links, the news panel and the login box that
// replaces the shortcuts while the program is locked.
class WelcomeFrame : public QFrame {
    Q_OBJECT
public:
    explicit WelcomeFrame(QWidget* parent = nullptr);
    // The store the typed password is checked against, once it exists.
    void bindStore(Store* store);

    // The news panel: the page at url, or the offline page when it cannot be loaded.
    void loadNews(const QUrl& url);
    void showOfflineNews();
    static QString offlineHtml();

    // Locked: the login box replaces the shortcuts and the password input has the focus.
    void showLocked(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The shortcuts and links; the main window shows the ledger (and opens a new record) or a box.
    void ledgerRequested();
    void newIncomeRequested();
    void newExpenseRequested();
    void helpRequested();
    void customerServiceRequested();
    // The right password was typed.
    void unlocked();

private:
    void onLogo();
    void onLedgerShortcut();
    void onExpenseShortcut();
    void onIncomeShortcut();
    void onQuickStart();
    void onFeedback();
    void onLogin();

    // True when the key is a blank, which the password input never takes.
    bool isBlankKey(QKeyEvent* event);
    void buildTopArea();
    void buildBottomArea();
    void placeNewsBrowser();

    QWidget* banner_ = nullptr;
    QWidget* bottom_ = nullptr;
    QLabel* decoration_ = nullptr;
    Store* store_ = nullptr;
    WebPage* news_ = nullptr;
    QToolButton* logoButton_ = nullptr;
    QToolButton* ledgerShortcut_ = nullptr;
    QToolButton* expenseShortcut_ = nullptr;
    QToolButton* incomeShortcut_ = nullptr;
    QToolButton* quickStartLink_ = nullptr;
    QToolButton* feedbackLink_ = nullptr;
    QGroupBox* loginBox_ = nullptr;
    QGroupBox* shortcutBox_ = nullptr;
    QGroupBox* newsBox_ = nullptr;
    QWidget* newsPanel_ = nullptr;
    QTextBrowser* newsBrowser_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QPushButton* loginButton_ = nullptr;
};
