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

    QToolButton* Image2 = nullptr;           // maker's logo
    QToolButton* Image8 = nullptr;           // 账本
    QToolButton* Image9 = nullptr;           // 支出
    QToolButton* Image10 = nullptr;          // 收入
    QToolButton* bsSkinLinkImage2 = nullptr; // quick start
    QToolButton* bsSkinLinkImage3 = nullptr; // feedback
    QGroupBox* bsSkinGroupBox1 = nullptr;    // login box
    QGroupBox* bsSkinGroupBox2 = nullptr;    // shortcut box
    QGroupBox* bsSkinGroupBox3 = nullptr;    // news box
    QWidget* newsPanel = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* Pass_edit = nullptr;
    QPushButton* bsSkinButton1 = nullptr;

    // The news panel: the page at url, or the offline page when it cannot be loaded.
    void loadNews(const QUrl& url);
    void showOfflineNews();
    static QString offlineHtml();

    void Image2Click();
    void Image8Click();
    void Image9Click();
    void Image10Click();
    void bsSkinLinkImage2Click();
    void bsSkinLinkImage3Click();
    void bsSkinButton1Click();
    // True when the key is a blank, which the password input never takes.
    bool Pass_editKeyPress(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The shortcuts and links; the main window shows the ledger (and opens a new record) or a box.
    void ledgerRequested();
    void newIncomeRequested();
    void newExpenseRequested();
    void helpRequested();
    void heziRequested();
    // The right password was typed.
    void unlocked();

private:
    void buildTopArea();
    void buildBottomArea();
    void placeNewsBrowser();

    QWidget* banner_ = nullptr;
    QWidget* bottom_ = nullptr;
    QLabel* decoration_ = nullptr;
    Store* store_ = nullptr;
    WebPage* news_ = nullptr;
};
