#pragma once

#include "platform/connectivity.h"
#include "quillet/common/firstuse.h"

#include <QDate>
#include <QMainWindow>

#include <functional>

class NavigationBar;
class PeriodReportFrame;
class ReceivablesFrame;
class QLabel;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolButton;
class Store;
class WelcomeFrame;
class LedgerFrame;
class IncomeSummaryFrame;
class ExpenseSummaryFrame;
class AboutDialog;
class UsageGuide;
class CustomerServiceWindow;
class PasswordDialog;
class ShopWindow;
class StatisticsDialog;
class WebPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // What the settings files said when the window was made and first shown.
    struct StartSettings {
        bool guideAtStart = false; // iset.ini: the usage guide opens when the window is shown
        // Whole numbers as text: the installed version (verinfo.ini) and the one the version page names.
        QString installedVersion;
        QString latestVersion;
        // The daily backup reminder: on or off, the day it last ran and today's day ("09").
        bool reminderOn = false;
        QString savedDay;
        QString todayDay;
    };
    const StartSettings& startSettings() const { return settings_; }

    // Today's date and the connection state as the window sees them; tests replace them.
    static inline std::function<QDate()> today = [] { return QDate::currentDate(); };
    static inline std::function<connectivity::State()> internetState = [] { return connectivity::internetState(); };

    // The pages of the client area, one shown at a time.
    WelcomeFrame* welcomeFrame() const { return welcome_; }
    LedgerFrame* ledgerFrame() const { return ledger_; }
    IncomeSummaryFrame* incomeSummaryFrame() const { return incomeSummary_; }
    ExpenseSummaryFrame* expenseSummaryFrame() const { return expenseSummary_; }
    ReceivablesFrame* receivablesFrame() const { return receivables_; }    // made by bindData
    PeriodReportFrame* periodReportFrame() const { return periodReport_; } // made by bindData
    NavigationBar* navigationBar() const { return navigationBar_; }

    // Completes the frames' binding to the store once it exists.
    void bindData(Store* data);
    // The dialogs the window opens, made when first opened.
    struct Dialogs {
        FirstUse<UsageGuide> usageGuide;
        FirstUse<AboutDialog> about;
        FirstUse<CustomerServiceWindow> customerService;
        FirstUse<StatisticsDialog> statistics;
        FirstUse<PasswordDialog> password;
        FirstUse<ShopWindow> shop;
    };
    void bindDialogs(const Dialogs& dialogs);
    // Makes this page the one shown.
    void showFrame(QWidget* frame);
    QWidget* currentFrame() const;

    // Password switch "0": unlocked (shortcut box, navigation bar on); "1", and anything else (a
    // damaged or missing row): locked (login box, navigation bar off). Does not switch frames.
    void applyLockRule();

    // Closes without asking, also over open dialogs: the close request of another program.
    void closeWithoutAsking();

    // The navigation bar's items, top to bottom.
    void onLedger();
    void onIncomeSummary();
    void onExpenseSummary();
    void onStatistics();
    void onReceivables();
    void onPeriodReport();
    void onSetPassword();
    void onBackup();
    void onUpgrade();
    void onDonate();
    void onUsageGuide();
    void onAbout();
    // The status bar's buttons.
    void onLock();
    void onCustomerService();
    void onHomePage();
    void onShop();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Settings files only: the store does not exist yet.
    void readStartSettings();
    // Once the window is on screen: pages, lock, guide, the book and the schema's upgrade.
    void onFirstShown();
    // The version check, once the version page has loaded.
    void checkVersion(const QByteArray& html);
    void hideUpgradeNotice();
    // The welcome frame's shortcuts: the ledger shown and reloaded, then what the shortcut opens.
    void showLedgerFrame();
    void placeOnScreen();
    void buildNavigationBar();
    void buildStatusBar();
    void remindToBackUp();
    void loadPages();

    Store* data_ = nullptr;
    Dialogs dialogs_;
    StartSettings settings_;
    bool shown_ = false;
    bool backupDue_ = false; // the daily reminder starts the backup tool once this window is shown

    NavigationBar* navigationBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    WelcomeFrame* welcome_ = nullptr;
    LedgerFrame* ledger_ = nullptr;
    IncomeSummaryFrame* incomeSummary_ = nullptr;
    ExpenseSummaryFrame* expenseSummary_ = nullptr;
    ReceivablesFrame* receivables_ = nullptr;
    PeriodReportFrame* periodReport_ = nullptr;

    QStatusBar* statusBar_ = nullptr;
    QToolButton* lockButton_ = nullptr;
    QToolButton* customerServiceButton_ = nullptr;
    QToolButton* donateButton_ = nullptr;
    QToolButton* homePageLink_ = nullptr;
    QLabel* upgradeNotice_ = nullptr; // shown for a while after the schema's upgrade
    QLabel* versionNotice_ = nullptr; // a failed version check, said in the status bar
    QToolButton* shopLink_ = nullptr; // never shown
    WebPage* versionPage_ = nullptr;  // never shown
    QTimer* upgradeNoticeTimer_ = nullptr;
};
