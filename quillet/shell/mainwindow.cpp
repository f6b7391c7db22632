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
#include "quillet/core/sqlitestore.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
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
    bsSkinButtonsBar1 = new NavigationBar(QStringLiteral("bsSkinButtonsBar1"), body);
    bodyLayout->addWidget(bsSkinButtonsBar1);

    auto* client = new QWidget(body);
    client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QGridLayout(client);
    clientLayout_ = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    Fr_wel1 = new WelcomeFrame(client);
    Fr_zhangben1 = new LedgerFrame(client);
    Fr_shouru1 = new IncomeSummaryFrame(client);
    Fr_zhichu1 = new ExpenseSummaryFrame(client);
    onSignal(Fr_zhangben1, &LedgerFrame::showRequested, this, [this] { showFrame(Fr_zhangben1); });
    for (SummaryFrame* frame : {static_cast<SummaryFrame*>(Fr_shouru1), static_cast<SummaryFrame*>(Fr_zhichu1)}) {
        onSignal(frame, &SummaryFrame::showRequested, this, [this, frame] { showFrame(frame); });
        onSignal(frame, &SummaryFrame::helpRequested, this, [this] { dialogs_.help->exec(); });
    }
    onSignal(Fr_wel1, &WelcomeFrame::ledgerRequested, this, &MainWindow::showLedgerFrame);
    onSignal(Fr_wel1, &WelcomeFrame::newIncomeRequested, this, [this] {
        showLedgerFrame();
        Fr_zhangben1->openNewIncome();
    });
    onSignal(Fr_wel1, &WelcomeFrame::newExpenseRequested, this, [this] {
        showLedgerFrame();
        Fr_zhangben1->openNewExpense();
    });
    onSignal(Fr_wel1, &WelcomeFrame::helpRequested, this, [this] { dialogs_.help->exec(); });
    onSignal(Fr_wel1, &WelcomeFrame::heziRequested, this, [this] { dialogs_.hezi->exec(); });
    onSignal(Fr_wel1, &WelcomeFrame::unlocked, this, [this] {
        bsSkinButtonsBar1->setEnabled(true);
        Fr_zhangben1->showLedger();
    });
    for (QWidget* frame : {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_zhangben1),
                           static_cast<QWidget*>(Fr_shouru1), static_cast<QWidget*>(Fr_zhichu1)})
        layout->addWidget(frame, 0, 0);
    bodyLayout->addWidget(client, 1);
    setCentralWidget(body);

    buildNavigationBar();
    buildStatusBar();

    WebBrowser1 = new WebPage(QStringLiteral("WebBrowser1"), this);
    onSignal(WebBrowser1, &WebPage::documentComplete, this, &MainWindow::WebBrowser1DocumentComplete);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    Timer1->setSingleShot(true);
    onSignal(Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);

    FormCreate();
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
    NavigationBar* bar = bsSkinButtonsBar1;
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
        {books, 2, "账 本", "ledger", &MainWindow::bsSkinButtonsBar1Sections0Items2Click, Qt::CTRL | Qt::Key_1},
        {books, 0, "收入汇总", "summary_income", &MainWindow::bsSkinButtonsBar1Sections0Items0Click,
         Qt::CTRL | Qt::Key_2},
        {books, 1, "支出汇总", "summary_expense", &MainWindow::bsSkinButtonsBar1Sections0Items1Click,
         Qt::CTRL | Qt::Key_3},
        {books, 4, "汇总统计", "statistics", &MainWindow::bsSkinButtonsBar1Sections0Items4Click, Qt::CTRL | Qt::Key_4},
        {books, 5, "往来对账", "receivables", &MainWindow::bsSkinButtonsBar1Sections0Items5Click, Qt::CTRL | Qt::Key_5},
        {books, 6, "收支报表", "period_report", &MainWindow::bsSkinButtonsBar1Sections0Items6Click,
         Qt::CTRL | Qt::Key_6},
        {system, 0, "设置密码", "password", &MainWindow::bsSkinButtonsBar1Sections1Items0Click, Qt::CTRL | Qt::Key_7},
        {system, 1, "备 份", "backup", &MainWindow::bsSkinButtonsBar1Sections1Items1Click, Qt::CTRL | Qt::Key_8},
        {system, 2, "升 级", "upgrade", &MainWindow::bsSkinButtonsBar1Sections1Items2Click, Qt::CTRL | Qt::Key_9},
        {system, 3, "捐 助", "donate", &MainWindow::bsSkinButtonsBar1Sections1Items3Click, Qt::CTRL | Qt::Key_0},
        {system, 4, "帮 助", "help", &MainWindow::bsSkinButtonsBar1Sections1Items4Click, Qt::Key_F1},
        {system, 5, "关 于", "about", &MainWindow::bsSkinButtonsBar1Sections1Items5Click, {}},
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
    bsSkinStatusBar1 = new QStatusBar(this);
    bsSkinStatusBar1->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    bsSkinStatusBar1->setSizeGripEnabled(false);
    bsSkinStatusBar1->setFixedHeight(21);
    setStatusBar(bsSkinStatusBar1);

    bsSkinSpeedButton3 = statusButton(bsSkinStatusBar1, QStringLiteral("bsSkinSpeedButton3"), QStringLiteral("锁定"),
                                      QStringLiteral("lock"), false);
    bsSkinSpeedButton3->setFixedWidth(25);
    bsSkinSpeedButton1 = statusButton(bsSkinStatusBar1, QStringLiteral("bsSkinSpeedButton1"),
                                      QStringLiteral("Corvane客服"), QStringLiteral("service"), true);
    // The words fill the button; a picture beside them would cut them short.
    bsSkinSpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bsSkinSpeedButton1->setFixedWidth(80);
    bsSkinStatusBar1->addWidget(bsSkinSpeedButton3);
    bsSkinStatusBar1->addWidget(bsSkinSpeedButton1);
    // Where a failed version check says so: a notice, never a box that stops the start.
    versionNotice = new QLabel(bsSkinStatusBar1);
    versionNotice->setObjectName(QStringLiteral("versionNotice"));
    versionNotice->setTextFormat(Qt::PlainText);
    versionNotice->setMinimumWidth(0);
    versionNotice->hide();
    bsSkinStatusBar1->addWidget(versionNotice, 1);

    bsSkinLinkImage3 = statusButton(bsSkinStatusBar1, QStringLiteral("bsSkinLinkImage3"),
                                    QStringLiteral("办公用品特价抢购！"), QStringLiteral("shop"), true);
    bsSkinLinkImage1 = new QLabel(QStringLiteral("数据库健康检查"), bsSkinStatusBar1);
    bsSkinLinkImage1->setObjectName(QStringLiteral("bsSkinLinkImage1"));
    bsSkinLinkImage1->setAccessibleName(bsSkinLinkImage1->text());
    bsSkinLinkImage1->setFixedWidth(125);
    bsSkinLinkImage1->setAlignment(Qt::AlignCenter);
    const QString host = addresses::homePage().host();
    bsSkinLinkImage2 =
        statusButton(bsSkinStatusBar1, QStringLiteral("bsSkinLinkImage2"), host, QStringLiteral("web"), true);
    bsSkinSpeedButton4 = statusButton(bsSkinStatusBar1, QStringLiteral("bsSkinSpeedButton4"), QStringLiteral("捐助"),
                                      QStringLiteral("donate"), true);
    bsSkinSpeedButton4->setFixedWidth(55);
    // Permanent widgets line up from the left of the right-hand group: the rightmost comes last.
    bsSkinStatusBar1->addPermanentWidget(bsSkinLinkImage3);
    bsSkinStatusBar1->addPermanentWidget(bsSkinLinkImage1);
    bsSkinStatusBar1->addPermanentWidget(bsSkinLinkImage2);
    bsSkinStatusBar1->addPermanentWidget(bsSkinSpeedButton4);
    bsSkinLinkImage3->hide();
    bsSkinLinkImage1->hide();

    onSignal(bsSkinSpeedButton3, &QToolButton::clicked, this, &MainWindow::bsSkinSpeedButton3Click);
    onSignal(bsSkinSpeedButton1, &QToolButton::clicked, this, &MainWindow::bsSkinSpeedButton1Click);
    onSignal(bsSkinSpeedButton4, &QToolButton::clicked, this, &MainWindow::bsSkinSpeedButton4Click);
    onSignal(bsSkinLinkImage2, &QToolButton::clicked, this, &MainWindow::bsSkinLinkImage2Click);
    onSignal(bsSkinLinkImage3, &QToolButton::clicked, this, &MainWindow::bsSkinLinkImage3Click);
}

void MainWindow::bindData(SqliteStore* data)
{
    data_ = data;
    Fr_wel1->bindStore(data);
    Fr_zhangben1->bindData(
        {data, [data](QWidget* parent, const Book& book) { exchange::importRecords(parent, data, book); }});
    Fr_shouru1->bindData(data);
    Fr_zhichu1->bindData(data);
    auto bookId = [data] { return data->currentBook().id; };
    auto bookName = [data] { return data->currentBook().name; };
    Fr_wanglai1 =
        new ReceivablesFrame({data, bookId, bookName, [this] { framehelp::show(framehelp::Page::Receivables, this); }},
                             Fr_wel1->parentWidget());
    Fr_shouzhi1 = new PeriodReportFrame(
        {data, bookId, bookName, [this] { framehelp::show(framehelp::Page::PeriodReport, this); }},
        Fr_wel1->parentWidget());
    for (QWidget* frame : {static_cast<QWidget*>(Fr_wanglai1), static_cast<QWidget*>(Fr_shouzhi1)}) {
        frame->hide();
        clientLayout_->addWidget(frame, 0, 0);
    }
}

void MainWindow::bindDialogs(const Dialogs& dialogs)
{
    dialogs_ = dialogs;
}

void MainWindow::showLedgerFrame()
{
    showFrame(Fr_zhangben1);
    Fr_zhangben1->reloadLedger();
}

void MainWindow::showFrame(QWidget* frame)
{
    for (QWidget* f :
         {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_zhangben1), static_cast<QWidget*>(Fr_shouru1),
          static_cast<QWidget*>(Fr_zhichu1), static_cast<QWidget*>(Fr_wanglai1), static_cast<QWidget*>(Fr_shouzhi1)})
        if (f)
            f->setVisible(f == frame);
}

void MainWindow::FormCreate()
{
    // The data module does not exist yet: settings files only.
    InstalledVersion = ini::read(programfiles::file(kVersionFile), QStringLiteral("vernow"), QStringLiteral("vernum"));
    // A reminder that cannot store its day is reported; the window still comes up.
    reportErrors([this] { remindToBackUp(); });
    showFrame(Fr_wel1);
}

void MainWindow::remindToBackUp()
{
    ReminderFlag = ini::read(names::kBackupSettings, QStringLiteral("set_tishi"), QStringLiteral("ztc"));
    if (ReminderFlag != QLatin1String("1"))
        return;
    const QString stored = ini::read(names::kBackupSettings, QStringLiteral("set_day"), QStringLiteral("whatday"));
    TodayDay = today().toString(QStringLiteral("dd"));
    SavedDay = stored;
    // Only the day of the month counts. A stored day that is missing or not a number cannot be
    // compared: it counts as another day, so the reminder runs and stores a good one.
    bool ok = false;
    const int saved = SavedDay.trimmed().toInt(&ok);
    if (ok && saved == TodayDay.toInt())
        return;
    // The day is stored first, so a failure to store it never starts the tool at every start.
    ini::write(names::kBackupSettings, QStringLiteral("set_day"), QStringLiteral("whatday"), TodayDay);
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
            FormShow();
        });
    });
}

void MainWindow::FormShow()
{
    loadPages();
    applyLockRule();
    GuideFlag = ini::read(kGuideFile, QStringLiteral("pro_set"), QStringLiteral("run"));
    if (GuideFlag == QLatin1String("1"))
        dialogs_.help->exec();
    Fr_zhangben1->openCurrentBook();
    Fr_zhangben1->reloadLedger();
    Fr_zhangben1->refreshTotals();
    if (data_->runSchemaUpgrade()) {
        bsSkinLinkImage1->setVisible(true);
        Timer1->start();
    }
}

void MainWindow::loadPages()
{
    if (internetState() == connectivity::State::Offline) {
        // No version page either, so no version check.
        Fr_wel1->showOfflineNews();
        return;
    }
    Fr_wel1->loadNews(addresses::newsPage());
    WebBrowser1->load(addresses::versionPage());
}

void MainWindow::WebBrowser1DocumentComplete(const QByteArray& html)
{
    try {
        LatestVersion = safepage::elementText(webview::decodeHtml(html), QStringLiteral("now"));
        if (LatestVersion.isNull())
            throw QuilletError(QStringLiteral("版本页面中没有 id 为 now 的元素"));
        if (wholeNumber(InstalledVersion) < wholeNumber(LatestVersion))
            launcher::startProgram(names::kUpdateProgram);
    } catch (const QuilletError& e) {
        // Said once, where it does not stop the start; the page's text is cut to a line.
        const QString reason = e.message().left(120);
        versionNotice->setText(QStringLiteral("无法检查新版本：") + reason);
        versionNotice->setToolTip(reason);
        versionNotice->setAccessibleName(versionNotice->text());
        versionNotice->show();
    }
}

void MainWindow::Timer1Timer()
{
    Timer1->stop();
    bsSkinLinkImage1->setVisible(false);
}

void MainWindow::applyLockRule()
{
    // Only a clear "off" opens the program: a damaged or missing switch asks for the password.
    if (data_->passwordIsOff()) {
        Fr_wel1->bsSkinGroupBox2->setVisible(true);
        Fr_wel1->bsSkinGroupBox1->setVisible(false);
        bsSkinButtonsBar1->setEnabled(true);
    } else {
        Fr_wel1->bsSkinGroupBox2->setVisible(false);
        Fr_wel1->bsSkinGroupBox1->setVisible(true);
        bsSkinButtonsBar1->setEnabled(false);
        // Keyboard users land in the password input.
        Fr_wel1->Pass_edit->setFocus();
    }
}

void MainWindow::bsSkinButtonsBar1Sections0Items2Click()
{
    Fr_zhangben1->showLedger();
}

void MainWindow::bsSkinButtonsBar1Sections0Items0Click()
{
    Fr_shouru1->showSummary();
}

void MainWindow::bsSkinButtonsBar1Sections0Items1Click()
{
    Fr_zhichu1->showSummary();
}

void MainWindow::bsSkinButtonsBar1Sections0Items4Click()
{
    if (!data_->anyRecords()) {
        messages::information(QStringLiteral("还没有任何支记录,请先新增收入\\支出记录。"));
        return;
    }
    dialogs_.zongtongji->exec();
}

void MainWindow::bsSkinButtonsBar1Sections0Items5Click()
{
    // Read before it shows, so the frame opens with current figures and reads them once.
    Fr_wanglai1->reload();
    showFrame(Fr_wanglai1);
    Fr_wanglai1->focusList();
}

void MainWindow::bsSkinButtonsBar1Sections0Items6Click()
{
    Fr_shouzhi1->reload();
    showFrame(Fr_shouzhi1);
}

void MainWindow::bsSkinButtonsBar1Sections1Items0Click()
{
    dialogs_.set_mima->exec();
}

void MainWindow::bsSkinButtonsBar1Sections1Items1Click()
{
    launcher::startProgram(names::kBackupProgram);
}

void MainWindow::bsSkinButtonsBar1Sections1Items2Click()
{
    launcher::startProgram(names::kUpdateProgram);
}

void MainWindow::bsSkinButtonsBar1Sections1Items3Click()
{
    launcher::openUrl(addresses::donationPage());
}

void MainWindow::bsSkinButtonsBar1Sections1Items4Click()
{
    dialogs_.help->exec();
}

void MainWindow::bsSkinButtonsBar1Sections1Items5Click()
{
    dialogs_.about->exec();
}

void MainWindow::bsSkinSpeedButton3Click()
{
    applyLockRule();
    showFrame(Fr_wel1);
}

void MainWindow::bsSkinSpeedButton1Click()
{
    dialogs_.hezi->exec();
}

void MainWindow::bsSkinSpeedButton4Click()
{
    launcher::openUrl(addresses::donationPage());
}

void MainWindow::bsSkinLinkImage2Click()
{
    launcher::openUrl(addresses::homePage());
}

void MainWindow::bsSkinLinkImage3Click()
{
    dialogs_.tobrisk->exec();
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
