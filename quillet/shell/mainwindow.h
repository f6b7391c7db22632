#pragma once

#include "platform/connectivity.h"
#include "quillet/common/firstuse.h"

#include <QDate>
#include <QMainWindow>

#include <functional>

class NavigationBar;
class PeriodReportFrame;
class QGridLayout;
class ReceivablesFrame;
class QLabel;
class QStatusBar;
class QTimer;
class QToolButton;
class SqliteStore;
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

    // The value of a6 that marks the current book.
    const QString CurrentFlag = QStringLiteral("1");
    // "1": the usage guide opens when the window is shown (iset.ini, read at show time).
    QString GuideFlag;
    // Whole numbers as text: the installed version (verinfo.ini) and the one the version page names.
    QString InstalledVersion;
    QString LatestVersion;
    // The daily backup reminder: its switch, the day it last ran and today's day ("09").
    QString ReminderFlag;
    QString SavedDay;
    QString TodayDay;

    // Today's date and the connection state as the window sees them; tests replace them.
    static inline std::function<QDate()> today = [] { return QDate::currentDate(); };
    static inline std::function<connectivity::State()> internetState = [] { return connectivity::internetState(); };

    NavigationBar* bsSkinButtonsBar1 = nullptr;
    QStatusBar* bsSkinStatusBar1 = nullptr;
    QToolButton* bsSkinSpeedButton3 = nullptr; // lock
    QToolButton* bsSkinSpeedButton1 = nullptr; // customer service
    QToolButton* bsSkinSpeedButton4 = nullptr; // donate
    QToolButton* bsSkinLinkImage2 = nullptr;   // the maker's web address
    QLabel* bsSkinLinkImage1 = nullptr;        // upgrade notice, shown for a while after an upgrade
    QLabel* versionNotice = nullptr;           // a failed version check, said in the status bar
    QToolButton* bsSkinLinkImage3 = nullptr;   // shop, never shown
    WebPage* WebBrowser1 = nullptr;            // the version page, never shown
    QTimer* Timer1 = nullptr;                  // hides the upgrade notice

    WelcomeFrame* Fr_wel1 = nullptr;
    LedgerFrame* Fr_zhangben1 = nullptr;
    IncomeSummaryFrame* Fr_shouru1 = nullptr;
    ExpenseSummaryFrame* Fr_zhichu1 = nullptr;
    // Made once the store exists (bindData).
    ReceivablesFrame* Fr_wanglai1 = nullptr;
    PeriodReportFrame* Fr_shouzhi1 = nullptr;

    // Completes the frames' binding to the data module once it exists.
    void bindData(SqliteStore* data);
    // The dialogs the window opens, made when first opened.
    struct Dialogs {
        FirstUse<UsageGuide> help;
        FirstUse<AboutDialog> about;
        FirstUse<CustomerServiceWindow> hezi;
        FirstUse<StatisticsDialog> zongtongji;
        FirstUse<PasswordDialog> set_mima;
        FirstUse<ShopWindow> tobrisk;
    };
    void bindDialogs(const Dialogs& dialogs);
    // Makes this frame the only visible one of the four.
    void showFrame(QWidget* frame);

    // Password switch "0": unlocked (shortcut box, navigation bar on); "1", and anything else (a
    // damaged or missing row): locked (login box, navigation bar off). Does not switch frames.
    void applyLockRule();

    // Closes without asking, also over open dialogs: the close request of another program.
    void closeWithoutAsking();

    // Navigation bar, section "记 账".
    void bsSkinButtonsBar1Sections0Items2Click(); // 账 本
    void bsSkinButtonsBar1Sections0Items0Click(); // 收入汇总
    void bsSkinButtonsBar1Sections0Items1Click(); // 支出汇总
    void bsSkinButtonsBar1Sections0Items4Click(); // 汇总统计
    void bsSkinButtonsBar1Sections0Items5Click(); // 往来对账
    void bsSkinButtonsBar1Sections0Items6Click(); // 收支报表
    // Navigation bar, section "系 统".
    void bsSkinButtonsBar1Sections1Items0Click(); // 设置密码
    void bsSkinButtonsBar1Sections1Items1Click(); // 备 份
    void bsSkinButtonsBar1Sections1Items2Click(); // 升 级
    void bsSkinButtonsBar1Sections1Items3Click(); // 捐 助
    void bsSkinButtonsBar1Sections1Items4Click(); // 帮 助
    void bsSkinButtonsBar1Sections1Items5Click(); // 关 于
    // Status bar.
    void bsSkinSpeedButton3Click();
    void bsSkinSpeedButton1Click();
    void bsSkinSpeedButton4Click();
    void bsSkinLinkImage2Click();
    void bsSkinLinkImage3Click();

    void Timer1Timer();
    // The version check, once the version page has loaded.
    void WebBrowser1DocumentComplete(const QByteArray& html);

protected:
    void FormCreate();
    void FormShow();
    void showEvent(QShowEvent* event) override;

private:
    // The welcome frame's shortcuts: the ledger shown and reloaded, then what the shortcut opens.
    void showLedgerFrame();

    SqliteStore* data_ = nullptr;
    Dialogs dialogs_;
    void placeOnScreen();
    void buildNavigationBar();
    void buildStatusBar();
    void remindToBackUp();
    void loadPages();

    bool shown_ = false;
    bool backupDue_ = false; // the daily reminder starts the backup tool once this window is shown
    QGridLayout* clientLayout_ = nullptr;
};
