#include "quillet/shell/mainwindow.h"

#include "platform/addresses.h"
#include "platform/inifile.h"
#include "platform/launcher.h"
#include "platform/names.h"
#include "platform/programfiles.h"
#include "platform/version.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/common/appearance.h"
#include "quillet/common/application.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/core/store.h"
#include "quillet/exchange/recordimport.h"
#include "quillet/info/aboutdialog.h"
#include "quillet/info/customerservicewindow.h"
#include "quillet/info/framehelp.h"
#include "quillet/info/safepage.h"
#include "quillet/info/shopwindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/info/webpage.h"
#include "quillet/ledgers/periodreportframe.h"
#include "quillet/ledgers/receivablesframe.h"
#include "quillet/reports/expensesummaryframe.h"
#include "quillet/reports/incomesummaryframe.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/shell/welcomeframe.h"
#include "quillet/widgets/shortcutkeys.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kVersionFile = QStringLiteral("verinfo.ini");
const QString kGuideFile = QStringLiteral("iset.ini");

// A flat picture button of the status bar, named by the words its picture shows.
QToolButton* statusButton(QWidget* parent, const QString& name, const QString& words, const QString& icon,
                          bool withText)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(words);
    b->setToolTip(words);
    b->setIcon(appearance::icon(icon));
    b->setIconSize(QSize(16, 16));
    if (withText) {
        b->setText(words);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFixedHeight(20);
    return b;
}

int wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw QuilletError(QStringLiteral("'%1' 不是有效的整数值").arg(text));
    return n;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    appearance::apply();
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Corvane永久免费Quillmate  V") + version::text());
    setWindowIcon(appearance::icon(QStringLiteral("ledger")));
    resize(972, 626);
    placeOnScreen();

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("mainBody"));
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    navigationBar_ = new NavigationBar(QStringLiteral("bsSkinButtonsBar1"), body);
    bodyLayout->addWidget(navigationBar_);

    pages_ = new QStackedWidget(body);
    pages_->setObjectName(QStringLiteral("clientArea"));
    welcome_ = new WelcomeFrame(pages_);
    ledger_ = new LedgerFrame(pages_);
    incomeSummary_ = new IncomeSummaryFrame(pages_);
    expenseSummary_ = new ExpenseSummaryFrame(pages_);
    onSignal(ledger_, &LedgerFrame::showRequested, this, [this] { showFrame(ledger_); });
    for (SummaryFrame* frame :
         {static_cast<SummaryFrame*>(incomeSummary_), static_cast<SummaryFrame*>(expenseSummary_)}) {
        onSignal(frame, &SummaryFrame::showRequested, this, [this, frame] { showFrame(frame); });
        onSignal(frame, &SummaryFrame::helpRequested, this, [this] { dialogs_.usageGuide->exec(); });
    }
    onSignal(welcome_, &WelcomeFrame::ledgerRequested, this, &MainWindow::showLedgerFrame);
    onSignal(welcome_, &WelcomeFrame::newIncomeRequested, this, [this] {
        showLedgerFrame();
        ledger_->openNewIncome();
    });
    onSignal(welcome_, &WelcomeFrame::newExpenseRequested, this, [this] {
        showLedgerFrame();
        ledger_->openNewExpense();
    });
    onSignal(welcome_, &WelcomeFrame::helpRequested, this, [this] { dialogs_.usageGuide->exec(); });
    onSignal(welcome_, &WelcomeFrame::customerServiceRequested, this, [this] { dialogs_.customerService->exec(); });
    onSignal(welcome_, &WelcomeFrame::unlocked, this, [this] {
        navigationBar_->setEnabled(true);
        ledger_->showLedger();
    });
    for (QWidget* frame : {static_cast<QWidget*>(welcome_), static_cast<QWidget*>(ledger_),
                           static_cast<QWidget*>(incomeSummary_), static_cast<QWidget*>(expenseSummary_)})
        pages_->addWidget(frame);
    bodyLayout->addWidget(pages_, 1);
    setCentralWidget(body);

    buildNavigationBar();
    buildStatusBar();

    versionPage_ = new WebPage(QStringLiteral("WebBrowser1"), this);
    onSignal(versionPage_, &WebPage::documentComplete, this, &MainWindow::checkVersion);

    upgradeNoticeTimer_ = new QTimer(this);
    upgradeNoticeTimer_->setObjectName(QStringLiteral("Timer1"));
    upgradeNoticeTimer_->setInterval(5000);
    upgradeNoticeTimer_->setSingleShot(true);
    onSignal(upgradeNoticeTimer_, &QTimer::timeout, this, &MainWindow::hideUpgradeNotice);

    readStartSettings();
}

void MainWindow::placeOnScreen()
{
    QScreen* s = screen();
    if (!s)
        return;
    // Centred within the area free of panels. Where the window is larger than that area (a high
    // display scale on a small screen), its title bar and left edge stay on the screen.
    const QRect area = s->availableGeometry();
    // A window larger than that area starts as large as fits (never below its least size): on
    // 1280x900 at 150 % the default size would run off the screen.
    // Before the window is on screen its frame is not known yet: room for a title bar and borders.
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(8, 40));
    const QSize room = (area.size() - frame).expandedTo(minimumSizeHint());
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    const QSize outer = frameGeometry().size();
    const int x = area.x() + std::max(0, (area.width() - outer.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - outer.height()) / 2);
    move(x, y); // the frame's position, title bar included
}

void MainWindow::buildNavigationBar()
{
    NavigationBar* bar = navigationBar_;
    const int books = bar->addSection(QStringLiteral("记 账"));
    const int system = bar->addSection(QStringLiteral("系 统"));
    const struct {
        int section;
        int index;
        const char* caption;
        const char* icon;
        void (MainWindow::*click)();
        // Top to bottom Ctrl+1 to Ctrl+0 (the digits run out before 关 于); works whichever section
        // is open and opens the item's own section, nothing while the bar is locked.
        QKeySequence key;
    } items[] = {
        {books, 2, "账 本", "ledger", &MainWindow::onLedger, Qt::CTRL | Qt::Key_1},
        {books, 0, "收入汇总", "summary_income", &MainWindow::onIncomeSummary, Qt::CTRL | Qt::Key_2},
        {books, 1, "支出汇总", "summary_expense", &MainWindow::onExpenseSummary, Qt::CTRL | Qt::Key_3},
        {books, 4, "汇总统计", "statistics", &MainWindow::onStatistics, Qt::CTRL | Qt::Key_4},
        {books, 5, "往来对账", "receivables", &MainWindow::onReceivables, Qt::CTRL | Qt::Key_5},
        {books, 6, "收支报表", "period_report", &MainWindow::onPeriodReport, Qt::CTRL | Qt::Key_6},
        {system, 0, "设置密码", "password", &MainWindow::onSetPassword, Qt::CTRL | Qt::Key_7},
        {system, 1, "备 份", "backup", &MainWindow::onBackup, Qt::CTRL | Qt::Key_8},
        {system, 2, "升 级", "upgrade", &MainWindow::onUpgrade, Qt::CTRL | Qt::Key_9},
        {system, 3, "捐 助", "donate", &MainWindow::onDonate, Qt::CTRL | Qt::Key_0},
        {system, 4, "帮 助", "help", &MainWindow::onUsageGuide, Qt::Key_F1},
        {system, 5, "关 于", "about", &MainWindow::onAbout, {}},
    };
    for (const auto& item : items) {
        QToolButton* b = bar->addItem(item.section, item.index, QString::fromUtf8(item.caption),
                                      appearance::icon(QString::fromLatin1(item.icon)));
        onSignal(b, &QToolButton::clicked, this, item.click);
        if (!item.key.isEmpty())
            shortcutkeys::bind(b, {item.key}, this, [bar, section = item.section] { bar->openSection(section); });
    }
    bar->openSection(books);
}

void MainWindow::buildStatusBar()
{
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(21);
    setStatusBar(statusBar_);

    lockButton_ = statusButton(statusBar_, QStringLiteral("bsSkinSpeedButton3"), QStringLiteral("锁定"),
                               QStringLiteral("lock"), false);
    lockButton_->setFixedWidth(25);
    customerServiceButton_ = statusButton(statusBar_, QStringLiteral("bsSkinSpeedButton1"),
                                          QStringLiteral("Corvane客服"), QStringLiteral("service"), true);
    // The words fill the button; a picture beside them would cut them short.
    customerServiceButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    customerServiceButton_->setFixedWidth(80);
    statusBar_->addWidget(lockButton_);
    statusBar_->addWidget(customerServiceButton_);
    // Where a failed version check says so: a notice, never a box that stops the start.
    versionNotice_ = new QLabel(statusBar_);
    versionNotice_->setObjectName(QStringLiteral("versionNotice"));
    versionNotice_->setTextFormat(Qt::PlainText);
    versionNotice_->setMinimumWidth(0);
    versionNotice_->hide();
    statusBar_->addWidget(versionNotice_, 1);

    shopLink_ = statusButton(statusBar_, QStringLiteral("bsSkinLinkImage3"), QStringLiteral("办公用品特价抢购！"),
                             QStringLiteral("shop"), true);
    upgradeNotice_ = new QLabel(QStringLiteral("数据库健康检查"), statusBar_);
    upgradeNotice_->setObjectName(QStringLiteral("bsSkinLinkImage1"));
    upgradeNotice_->setAccessibleName(upgradeNotice_->text());
    upgradeNotice_->setFixedWidth(125);
    upgradeNotice_->setAlignment(Qt::AlignCenter);
    const QString host = addresses::homePage().host();
    homePageLink_ = statusButton(statusBar_, QStringLiteral("bsSkinLinkImage2"), host, QStringLiteral("web"), true);
    donateButton_ = statusButton(statusBar_, QStringLiteral("bsSkinSpeedButton4"), QStringLiteral("捐助"),
                                 QStringLiteral("donate"), true);
    donateButton_->setFixedWidth(55);
    // Permanent widgets line up from the left of the right-hand group: the rightmost comes last.
    statusBar_->addPermanentWidget(shopLink_);
    statusBar_->addPermanentWidget(upgradeNotice_);
    statusBar_->addPermanentWidget(homePageLink_);
    statusBar_->addPermanentWidget(donateButton_);
    shopLink_->hide();
    upgradeNotice_->hide();

    onSignal(lockButton_, &QToolButton::clicked, this, &MainWindow::onLock);
    onSignal(customerServiceButton_, &QToolButton::clicked, this, &MainWindow::onCustomerService);
    onSignal(donateButton_, &QToolButton::clicked, this, &MainWindow::onDonate);
    onSignal(homePageLink_, &QToolButton::clicked, this, &MainWindow::onHomePage);
    onSignal(shopLink_, &QToolButton::clicked, this, &MainWindow::onShop);
}

void MainWindow::bindData(Store* data)
{
    data_ = data;
    welcome_->bindStore(data);
    ledger_->bindData(
        {data, [data](QWidget* parent, const Book& book) { exchange::importRecords(parent, data, book); }});
    incomeSummary_->bindData(data);
    expenseSummary_->bindData(data);
    auto bookId = [data] { return data->currentBook().id; };
    auto bookName = [data] { return data->currentBook().name; };
    receivables_ = new ReceivablesFrame(
        {data, bookId, bookName, [this] { framehelp::show(framehelp::Page::Receivables, this); }}, pages_);
    periodReport_ = new PeriodReportFrame(
        {data, bookId, bookName, [this] { framehelp::show(framehelp::Page::PeriodReport, this); }}, pages_);
    pages_->addWidget(receivables_);
    pages_->addWidget(periodReport_);
}

void MainWindow::bindDialogs(const Dialogs& dialogs)
{
    dialogs_ = dialogs;
}

void MainWindow::showLedgerFrame()
{
    showFrame(ledger_);
    ledger_->reloadLedger();
}

void MainWindow::showFrame(QWidget* frame)
{
    pages_->setCurrentWidget(frame);
}

QWidget* MainWindow::currentFrame() const
{
    return pages_->currentWidget();
}

void MainWindow::readStartSettings()
{
    settings_.installedVersion =
        ini::read(programfiles::file(kVersionFile), QStringLiteral("vernow"), QStringLiteral("vernum"));
    // A reminder that cannot store its day is reported; the window still comes up.
    reportErrors([this] { remindToBackUp(); });
    showFrame(welcome_);
}

void MainWindow::remindToBackUp()
{
    settings_.reminderOn =
        ini::read(names::kBackupSettings, QStringLiteral("set_tishi"), QStringLiteral("ztc")) == QLatin1String("1");
    if (!settings_.reminderOn)
        return;
    const QString stored = ini::read(names::kBackupSettings, QStringLiteral("set_day"), QStringLiteral("whatday"));
    settings_.todayDay = today().toString(QStringLiteral("dd"));
    settings_.savedDay = stored;
    // Only the day of the month counts. A stored day that is missing or not a number cannot be
    // compared: it counts as another day, so the reminder runs and stores a good one.
    bool ok = false;
    const int saved = settings_.savedDay.trimmed().toInt(&ok);
    if (ok && saved == settings_.todayDay.toInt())
        return;
    // The day is stored first, so a failure to store it never starts the tool at every start.
    ini::write(names::kBackupSettings, QStringLiteral("set_day"), QStringLiteral("whatday"), settings_.todayDay);
    // Started once this window is on screen: a tool window mapped before it would end up behind it.
    backupDue_ = true;
}

void MainWindow::showEvent(QShowEvent* event)
{
    guarded([&] {
        QMainWindow::showEvent(event);
        if (shown_)
            return;
        shown_ = true;
        // Runs once the window is on screen and the event loop runs, like a show handler.
        later(this, [this] {
            if (backupDue_) {
                backupDue_ = false;
                launcher::startProgram(names::kBackupProgram);
            }
            onFirstShown();
        });
    });
}

void MainWindow::onFirstShown()
{
    loadPages();
    applyLockRule();
    settings_.guideAtStart =
        ini::read(kGuideFile, QStringLiteral("pro_set"), QStringLiteral("run")) == QLatin1String("1");
    if (settings_.guideAtStart)
        dialogs_.usageGuide->exec();
    ledger_->openCurrentBook();
    ledger_->reloadLedger();
    ledger_->refreshTotals();
    if (data_->runSchemaUpgrade()) {
        upgradeNotice_->setVisible(true);
        upgradeNoticeTimer_->start();
    }
}

void MainWindow::loadPages()
{
    if (internetState() == connectivity::State::Offline) {
        // No version page either, so no version check.
        welcome_->showOfflineNews();
        return;
    }
    welcome_->loadNews(addresses::newsPage());
    versionPage_->load(addresses::versionPage());
}

void MainWindow::checkVersion(const QByteArray& html)
{
    try {
        settings_.latestVersion = safepage::elementText(webview::decodeHtml(html), QStringLiteral("now"));
        if (settings_.latestVersion.isNull())
            throw QuilletError(QStringLiteral("版本页面中没有 id 为 now 的元素"));
        if (wholeNumber(settings_.installedVersion) < wholeNumber(settings_.latestVersion))
            launcher::startProgram(names::kUpdateProgram);
    } catch (const QuilletError& e) {
        // Said once, where it does not stop the start; the page's text is cut to a line.
        const QString reason = e.message().left(120);
        versionNotice_->setText(QStringLiteral("无法检查新版本：") + reason);
        versionNotice_->setToolTip(reason);
        versionNotice_->setAccessibleName(versionNotice_->text());
        versionNotice_->show();
    }
}

void MainWindow::hideUpgradeNotice()
{
    upgradeNoticeTimer_->stop();
    upgradeNotice_->setVisible(false);
}

void MainWindow::applyLockRule()
{
    // Only a clear "off" opens the program: a damaged or missing switch asks for the password.
    const bool locked = !data_->passwordIsOff();
    welcome_->showLocked(locked);
    navigationBar_->setEnabled(!locked);
}

void MainWindow::onLedger()
{
    ledger_->showLedger();
}

void MainWindow::onIncomeSummary()
{
    incomeSummary_->showSummary();
}

void MainWindow::onExpenseSummary()
{
    expenseSummary_->showSummary();
}

void MainWindow::onStatistics()
{
    if (!data_->anyRecords()) {
        messages::information(QStringLiteral("还没有任何支记录,请先新增收入\\支出记录。"));
        return;
    }
    dialogs_.statistics->exec();
}

void MainWindow::onReceivables()
{
    // Read before it shows, so the frame opens with current figures and reads them once.
    receivables_->reload();
    showFrame(receivables_);
    receivables_->focusList();
}

void MainWindow::onPeriodReport()
{
    periodReport_->reload();
    showFrame(periodReport_);
}

void MainWindow::onSetPassword()
{
    dialogs_.password->exec();
}

void MainWindow::onBackup()
{
    launcher::startProgram(names::kBackupProgram);
}

void MainWindow::onUpgrade()
{
    launcher::startProgram(names::kUpdateProgram);
}

void MainWindow::onDonate()
{
    launcher::openUrl(addresses::donationPage());
}

void MainWindow::onUsageGuide()
{
    dialogs_.usageGuide->exec();
}

void MainWindow::onAbout()
{
    dialogs_.about->exec();
}

void MainWindow::onLock()
{
    applyLockRule();
    showFrame(welcome_);
}

void MainWindow::onCustomerService()
{
    dialogs_.customerService->exec();
}

void MainWindow::onHomePage()
{
    launcher::openUrl(addresses::homePage());
}

void MainWindow::onShop()
{
    dialogs_.shop->exec();
}

void MainWindow::closeWithoutAsking()
{
    // Modal dialogs run their own loops; end them first so nothing keeps the program alive.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
    close();
    QCoreApplication::quit();
}
