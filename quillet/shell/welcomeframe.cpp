#include "quillet/shell/welcomeframe.h"

#include "platform/addresses.h"
#include "platform/launcher.h"
#include "platform/names.h"
#include "quillet/common/appearance.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"
#include "quillet/info/webpage.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/widgets/inlinepage.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// A picture that acts as a button: reached with Tab, named by the words it shows.
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& words, const char* kind)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setProperty(kind, true);
    b->setText(words);
    b->setAccessibleName(words);
    b->setToolTip(words);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoRaise(true);
    return b;
}

QLabel* picture(QWidget* parent, const QString& name, const QString& icon, const QSize& size)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(appearance::icon(icon).pixmap(size));
    l->setFixedSize(size);
    return l;
}

} // namespace

WelcomeFrame::WelcomeFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_wel1"));
    setAttribute(Qt::WA_StyledBackground);

    buildTopArea();
    buildBottomArea();

    news_ = new WebPage(QStringLiteral("newsPage"), this);
    onSignal(news_, &WebPage::documentComplete, this,
             [this](const QByteArray& html) { webview::showPage(WebBrowser1, html, news_->url()); });
    onSignal(news_, &WebPage::loadFailed, this, [this] { showOfflineNews(); });

    setTabOrder(Pass_edit, bsSkinButton1);
}

void WelcomeFrame::buildTopArea()
{
    auto* banner = banner_ = new QWidget(this);
    banner->setObjectName(QStringLiteral("welcomeBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setGeometry(0, 0, 1600, 238);

    auto* slogan = new QLabel(QStringLiteral("永久免费！"), banner);
    slogan->setObjectName(QStringLiteral("bannerSlogan"));
    slogan->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold;"));
    slogan->setGeometry(60, 70, 360, 48);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用 CorvaneQuillmate"), banner);
    welcome->setObjectName(QStringLiteral("bannerWelcome"));
    welcome->setStyleSheet(QStringLiteral("font-size: 22px;"));
    welcome->setGeometry(60, 126, 480, 36);

    Image2 = pictureButton(banner, QStringLiteral("Image2"), QStringLiteral("Corvane软件"), "logo");
    Image2->setIcon(appearance::icon(QStringLiteral("logo")));
    Image2->setIconSize(QSize(168, 74));
    Image2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Image2->setGeometry(560, 20, 172, 78);
    onSignal(Image2, &QToolButton::clicked, this, &WelcomeFrame::Image2Click);

    // A bubble at the left edge pointing to the navigation bar.
    auto* startHere = new QLabel(this);
    startHere->setObjectName(QStringLiteral("startHerePicture"));
    startHere->setGeometry(8, 48, 30, 140);
    auto* bubble = picture(startHere, QStringLiteral("startHereBubble"), QStringLiteral("start_here"), QSize(30, 140));
    bubble->move(0, 0);
    auto* words = new QLabel(QStringLiteral("从\n这\n里\n开\n始\n工\n作"), startHere);
    words->setObjectName(QStringLiteral("startHereWords"));
    words->setAlignment(Qt::AlignCenter);
    words->setGeometry(6, 0, 24, 140);
    startHere->setAccessibleName(QStringLiteral("从这里开始工作"));
    startHere->raise();
}

void WelcomeFrame::buildBottomArea()
{
    auto* bottom = bottom_ = new QWidget(this);
    bottom->setObjectName(QStringLiteral("welcomeBottom"));
    bottom->setGeometry(0, 238, 1600, 355);
    // Along the right side, behind everything else; placed when the frame is sized.
    decoration_ = picture(bottom, QStringLiteral("bottomDecoration"), QStringLiteral("bottom_decor"), QSize(300, 330));

    // Shortcut box.
    bsSkinGroupBox2 = new QGroupBox(QStringLiteral("功能导览"), bottom);
    bsSkinGroupBox2->setObjectName(QStringLiteral("bsSkinGroupBox2"));
    bsSkinGroupBox2->setGeometry(24, 88, 313, 175);
    picture(bsSkinGroupBox2, QStringLiteral("guideBackground"), QStringLiteral("guide_background"), QSize(309, 151))
        ->move(2, 22);
    const struct {
        QToolButton** button;
        const char* name;
        const char* words;
        const char* icon;
        int x, y;
        void (WelcomeFrame::*click)();
    } shortcuts[] = {
        {&Image10, "Image10", "收入", "income", 55, 40, &WelcomeFrame::Image10Click},
        {&Image8, "Image8", "账本", "ledger", 166, 75, &WelcomeFrame::Image8Click},
        {&Image9, "Image9", "支出", "expense", 55, 111, &WelcomeFrame::Image9Click},
    };
    for (const auto& s : shortcuts) {
        QToolButton* b =
            pictureButton(bsSkinGroupBox2, QString::fromLatin1(s.name), QString::fromUtf8(s.words), "shortcut");
        b->setIcon(appearance::icon(QString::fromLatin1(s.icon)));
        b->setIconSize(QSize(26, 26));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(false);
        b->setGeometry(s.x, s.y, 69, 42);
        onSignal(b, &QToolButton::clicked, this, s.click);
        *s.button = b;
    }

    // Login box, above the shortcut box at the same place.
    bsSkinGroupBox1 = new QGroupBox(QStringLiteral("软件已锁定"), bottom);
    bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    bsSkinGroupBox1->setGeometry(24, 88, 313, 177);
    auto* strip = new QFrame(bsSkinGroupBox1);
    strip->setObjectName(QStringLiteral("loginStrip"));
    strip->setGeometry(2, 22, 309, 6);
    picture(bsSkinGroupBox1, QStringLiteral("keysPicture"), QStringLiteral("keys_warning"), QSize(105, 129))
        ->move(8, 36);
    passwordLabel = new QLabel(QStringLiteral("密 码:"), bsSkinGroupBox1);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setGeometry(124, 62, 44, 24);
    Pass_edit = new QLineEdit(bsSkinGroupBox1);
    Pass_edit->setObjectName(QStringLiteral("Pass_edit"));
    Pass_edit->setGeometry(170, 62, 128, 24);
    Pass_edit->setMaxLength(10);
    Pass_edit->setEchoMode(QLineEdit::Password);
    // Pasted text is held to the same rule as typed text: no blank ever gets in.
    Pass_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ]*")), Pass_edit));
    Pass_edit->installEventFilter(this);
    passwordLabel->setBuddy(Pass_edit);
    Pass_edit->setAccessibleName(passwordLabel->text());
    bsSkinButton1 = new QPushButton(QStringLiteral("  解  锁"), bsSkinGroupBox1);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton1->setAccessibleName(QStringLiteral("解锁"));
    bsSkinButton1->setIcon(appearance::icon(QStringLiteral("lock")));
    bsSkinButton1->setDefault(true);
    bsSkinButton1->setGeometry(170, 104, 100, 32);
    onSignal(bsSkinButton1, &QPushButton::clicked, this, &WelcomeFrame::bsSkinButton1Click);
    // Not a dialog, so Enter in the input presses the default button here.
    connect(Pass_edit, &QLineEdit::returnPressed, bsSkinButton1, &QPushButton::click);
    bsSkinGroupBox1->raise();

    bsSkinLinkImage2 = pictureButton(bottom, QStringLiteral("bsSkinLinkImage2"),
                                     QStringLiteral("不会用？点这里查看 快速入门"), "pictureLink");
    bsSkinLinkImage2->setIcon(appearance::icon(QStringLiteral("help")));
    bsSkinLinkImage2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bsSkinLinkImage2->setGeometry(24, 270, 313, 25);
    onSignal(bsSkinLinkImage2, &QToolButton::clicked, this, &WelcomeFrame::bsSkinLinkImage2Click);
    bsSkinLinkImage3 = pictureButton(bottom, QStringLiteral("bsSkinLinkImage3"),
                                     QStringLiteral("您有任何意见或建议，请随时联系Corvane软件"), "pictureLink");
    bsSkinLinkImage3->setIcon(appearance::icon(QStringLiteral("service")));
    bsSkinLinkImage3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bsSkinLinkImage3->setGeometry(24, 300, 313, 25);
    onSignal(bsSkinLinkImage3, &QToolButton::clicked, this, &WelcomeFrame::bsSkinLinkImage3Click);

    // News box: the browser is larger than its panel so its edges lie outside the visible part.
    bsSkinGroupBox3 = new QGroupBox(QStringLiteral("资 讯"), bottom);
    bsSkinGroupBox3->setObjectName(QStringLiteral("bsSkinGroupBox3"));
    bsSkinGroupBox3->setGeometry(352, 88, 193, 238);
    newsPanel = new QWidget(bsSkinGroupBox3);
    newsPanel->setObjectName(QStringLiteral("newsPanel"));
    newsPanel->setAttribute(Qt::WA_StyledBackground);
    newsPanel->setGeometry(1, 23, 191, 214);
    WebBrowser1 = new PageBrowser(newsPanel);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("资 讯"));
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap inside the visible part of the panel.
    WebBrowser1->setLineWrapMode(QTextEdit::FixedPixelWidth);
    WebBrowser1->setLineWrapColumnOrWidth(180);
    webview::prepareNewsBrowser(WebBrowser1);
    placeNewsBrowser();
}

void WelcomeFrame::placeNewsBrowser()
{
    WebBrowser1->setGeometry(-3, -2, 229, 229);
}

void WelcomeFrame::bindStore(Store* store)
{
    store_ = store;
}

QString WelcomeFrame::offlineHtml()
{
    return QStringLiteral("<html><body scroll=\"no\" style=\"font-size:12px; color:#999; padding:20px 0 0 12px; "
                          "background-color:#E3EEFD;\">读取资讯失败，网络已断开</body></html>");
}

void WelcomeFrame::loadNews(const QUrl& url)
{
    placeNewsBrowser();
    news_->load(url);
}

void WelcomeFrame::showOfflineNews()
{
    placeNewsBrowser();
    WebBrowser1->setProperty("pageUrl", QUrl(QStringLiteral("about:blank")));
    showInlinePage(WebBrowser1, offlineHtml(), QMargins(12, 20, 0, 0));
}

void WelcomeFrame::Image2Click()
{
    launcher::openUrl(addresses::homePage());
}

void WelcomeFrame::Image8Click()
{
    emit ledgerRequested();
}

void WelcomeFrame::Image10Click()
{
    emit newIncomeRequested();
}

void WelcomeFrame::Image9Click()
{
    emit newExpenseRequested();
}

void WelcomeFrame::bsSkinLinkImage2Click()
{
    emit helpRequested();
}

void WelcomeFrame::bsSkinLinkImage3Click()
{
    emit heziRequested();
}

void WelcomeFrame::bsSkinButton1Click()
{
    // Nothing of the typed password stays in the input, whatever the outcome.
    const QString typed = Pass_edit->text();
    Pass_edit->clear();
    // Locked with no hash of ours to check against (a damaged or foreign password row): no
    // input can be right, and the user must learn that and how to get back to their data.
    if (!store_->passwordCheckable()) {
        messages::information(QStringLiteral("数据文件 %1 中的软件密码记录已损坏，或不是本程序设置的密码，无法核对，"
                                             "程序保持锁定。\n请关闭 Quillmate，用备份工具的“从备份恢复数据”"
                                             "恢复一份完好的备份。")
                                  .arg(names::kDetailFile));
        return;
    }
    if (!store_->verifyPassword(typed)) {
        messages::information(QStringLiteral("您输入的密码错误"));
        return;
    }
    emit unlocked();
}

bool WelcomeFrame::Pass_editKeyPress(QKeyEvent* event)
{
    return event->text() == QLatin1String(" ");
}

void WelcomeFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The banner spans the frame with the logo at its right; the rest keeps its place.
    banner_->setGeometry(0, 0, width(), 238);
    bottom_->setGeometry(0, 238, width(), 355);
    decoration_->move(width() - decoration_->width() - 8, bottom_->height() - decoration_->height());
    Image2->move(qMax(560, width() - 172 - 24), 20);
}

bool WelcomeFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (watched == Pass_edit && event->type() == QEvent::KeyPress &&
            Pass_editKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
        return QFrame::eventFilter(watched, event);
    });
}
