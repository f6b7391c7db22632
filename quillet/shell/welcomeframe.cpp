/*
 * Builds the welcome screen. At the top is a banner with a slogan, a logo and a bubble pointing to
 * the navigation bar. Below it, a login box and a shortcut box share one spot, with two help links
 * and a news panel beside them. showLocked switches between the login box and the shortcuts.
 * onLogin checks the typed password against the Store given to bindStore and emits unlocked on
 * success. The shortcut and link buttons only emit signals; the logo opens the home page. News
 * arrives through a WebPage, and a failed load shows fixed offline HTML. resizeEvent stretches the
 * banner and bottom strip to the frame's width.
 */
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
    // Sets a boolean dynamic property named by kind ("logo", "shortcut", "pictureLink"), which
    // style sheets can select on. The words serve as text, accessible name and tooltip.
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
    // The icon is rendered at the requested size, and the label is fixed to that same size so the
    // picture fills it exactly.
    l->setPixmap(appearance::icon(icon).pixmap(size));
    l->setFixedSize(size);
    return l;
}

} // namespace

WelcomeFrame::WelcomeFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Fr_wel1"));
    // Without this attribute, a style sheet background is not painted on a plain frame or widget.
    setAttribute(Qt::WA_StyledBackground);

    buildTopArea();
    buildBottomArea();

    news_ = new WebPage(QStringLiteral("newsPage"), this);
    onSignal(news_, &WebPage::documentComplete, this,
             [this](const QByteArray& html) { webview::showPage(newsBrowser_, html, news_->url()); });
    onSignal(news_, &WebPage::loadFailed, this, [this] { showOfflineNews(); });

    // Tab moves from the password input straight to the unlock button.
    setTabOrder(passwordEdit_, loginButton_);
}

void WelcomeFrame::buildTopArea()
{
    auto* banner = banner_ = new QWidget(this);
    banner->setObjectName(QStringLiteral("welcomeBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    // 1600 wide only until the first resize; resizeEvent then sets the width to the frame's width.
    banner->setGeometry(0, 0, 1600, 238);

    auto* slogan = new QLabel(QStringLiteral("永久免费！"), banner);
    slogan->setObjectName(QStringLiteral("bannerSlogan"));
    slogan->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold;"));
    slogan->setGeometry(60, 70, 360, 48);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用 CorvaneQuillmate"), banner);
    welcome->setObjectName(QStringLiteral("bannerWelcome"));
    welcome->setStyleSheet(QStringLiteral("font-size: 22px;"));
    welcome->setGeometry(60, 126, 480, 36);

    logoButton_ = pictureButton(banner, QStringLiteral("Image2"), QStringLiteral("Corvane软件"), "logo");
    logoButton_->setIcon(appearance::icon(QStringLiteral("logo")));
    logoButton_->setIconSize(QSize(168, 74));
    logoButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // This is the leftmost position. resizeEvent moves the logo right on wide frames.
    logoButton_->setGeometry(560, 20, 172, 78);
    onSignal(logoButton_, &QToolButton::clicked, this, &WelcomeFrame::onLogo);

    // A bubble at the left edge pointing to the navigation bar.
    auto* startHere = new QLabel(this);
    startHere->setObjectName(QStringLiteral("startHerePicture"));
    startHere->setGeometry(8, 48, 30, 140);
    // The bubble picture and the vertical words share the same 30×140 area. The words label is
    // created later, so it is drawn on top.
    auto* bubble = picture(startHere, QStringLiteral("startHereBubble"), QStringLiteral("start_here"), QSize(30, 140));
    bubble->move(0, 0);
    auto* words = new QLabel(QStringLiteral("从\n这\n里\n开\n始\n工\n作"), startHere);
    words->setObjectName(QStringLiteral("startHereWords"));
    words->setAlignment(Qt::AlignCenter);
    words->setGeometry(6, 0, 24, 140);
    startHere->setAccessibleName(QStringLiteral("从这里开始工作"));
    // Raised so the bubble sits in front of the banner, which covers the same area.
    startHere->raise();
}

void WelcomeFrame::buildBottomArea()
{
    auto* bottom = bottom_ = new QWidget(this);
    bottom->setObjectName(QStringLiteral("welcomeBottom"));
    // Starts at y 238, where the 238-pixel banner ends.
    bottom->setGeometry(0, 238, 1600, 355);
    // Along the right side, behind everything else; placed when the frame is sized.
    decoration_ = picture(bottom, QStringLiteral("bottomDecoration"), QStringLiteral("bottom_decor"), QSize(300, 330));

    // Shortcut box.
    shortcutBox_ = new QGroupBox(QStringLiteral("功能导览"), bottom);
    shortcutBox_->setObjectName(QStringLiteral("bsSkinGroupBox2"));
    shortcutBox_->setGeometry(24, 88, 313, 175);
    // The guide picture sits below the group box title, 2 px in from the box's border.
    picture(shortcutBox_, QStringLiteral("guideBackground"), QStringLiteral("guide_background"), QSize(309, 151))
        ->move(2, 22);
    // Table for the three shortcut buttons: each row gives the member that receives the button,
    // its object name, words, icon, position and click slot.
    const struct {
        QToolButton** button;
        const char* name;
        const char* words;
        const char* icon;
        int x, y;
        void (WelcomeFrame::*click)();
    } shortcuts[] = {
        {&incomeShortcut_, "Image10", "收入", "income", 55, 40, &WelcomeFrame::onIncomeShortcut},
        {&ledgerShortcut_, "Image8", "账本", "ledger", 166, 75, &WelcomeFrame::onLedgerShortcut},
        {&expenseShortcut_, "Image9", "支出", "expense", 55, 111, &WelcomeFrame::onExpenseShortcut},
    };
    for (const auto& s : shortcuts) {
        QToolButton* b =
            pictureButton(shortcutBox_, QString::fromLatin1(s.name), QString::fromUtf8(s.words), "shortcut");
        b->setIcon(appearance::icon(QString::fromLatin1(s.icon)));
        b->setIconSize(QSize(26, 26));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(false);
        b->setGeometry(s.x, s.y, 69, 42);
        // s.click is a member function pointer, so each button calls its own slot on this frame.
        onSignal(b, &QToolButton::clicked, this, s.click);
        *s.button = b;
    }

    // Login box, above the shortcut box at the same place.
    loginBox_ = new QGroupBox(QStringLiteral("软件已锁定"), bottom);
    loginBox_->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    // Same position as the shortcut box. showLocked keeps exactly one of the two visible.
    loginBox_->setGeometry(24, 88, 313, 177);
    auto* strip = new QFrame(loginBox_);
    strip->setObjectName(QStringLiteral("loginStrip"));
    strip->setGeometry(2, 22, 309, 6);
    picture(loginBox_, QStringLiteral("keysPicture"), QStringLiteral("keys_warning"), QSize(105, 129))->move(8, 36);
    passwordLabel_ = new QLabel(QStringLiteral("密 码:"), loginBox_);
    passwordLabel_->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel_->setGeometry(124, 62, 44, 24);
    passwordEdit_ = new QLineEdit(loginBox_);
    passwordEdit_->setObjectName(QStringLiteral("Pass_edit"));
    passwordEdit_->setGeometry(170, 62, 128, 24);
    // At most 10 characters can be typed or pasted.
    passwordEdit_->setMaxLength(10);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    // Pasted text is held to the same rule as typed text: no blank ever gets in.
    passwordEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ]*")), passwordEdit_));
    passwordEdit_->installEventFilter(this);
    passwordLabel_->setBuddy(passwordEdit_);
    // Screen readers announce the input by the label's text.
    passwordEdit_->setAccessibleName(passwordLabel_->text());
    loginButton_ = new QPushButton(QStringLiteral("  解  锁"), loginBox_);
    loginButton_->setObjectName(QStringLiteral("bsSkinButton1"));
    loginButton_->setAccessibleName(QStringLiteral("解锁"));
    loginButton_->setIcon(appearance::icon(QStringLiteral("lock")));
    // Default styling only: outside a dialog, a default button does not react to Enter by itself.
    loginButton_->setDefault(true);
    loginButton_->setGeometry(170, 104, 100, 32);
    onSignal(loginButton_, &QPushButton::clicked, this, &WelcomeFrame::onLogin);
    // Not a dialog, so Enter in the input presses the default button here.
    connect(passwordEdit_, &QLineEdit::returnPressed, loginButton_, &QPushButton::click);
    // Raised above the shortcut box so that, while both exist in the same spot, the login box is
    // on top.
    loginBox_->raise();

    quickStartLink_ = pictureButton(bottom, QStringLiteral("bsSkinLinkImage2"),
                                    QStringLiteral("不会用？点这里查看 快速入门"), "pictureLink");
    quickStartLink_->setIcon(appearance::icon(QStringLiteral("help")));
    quickStartLink_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    quickStartLink_->setGeometry(24, 270, 313, 25);
    onSignal(quickStartLink_, &QToolButton::clicked, this, &WelcomeFrame::onQuickStart);
    feedbackLink_ = pictureButton(bottom, QStringLiteral("bsSkinLinkImage3"),
                                  QStringLiteral("您有任何意见或建议，请随时联系Corvane软件"), "pictureLink");
    feedbackLink_->setIcon(appearance::icon(QStringLiteral("service")));
    feedbackLink_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    feedbackLink_->setGeometry(24, 300, 313, 25);
    onSignal(feedbackLink_, &QToolButton::clicked, this, &WelcomeFrame::onFeedback);

    // News box: the browser is larger than its panel so its edges lie outside the visible part.
    newsBox_ = new QGroupBox(QStringLiteral("资 讯"), bottom);
    newsBox_->setObjectName(QStringLiteral("bsSkinGroupBox3"));
    newsBox_->setGeometry(352, 88, 193, 238);
    newsPanel_ = new QWidget(newsBox_);
    newsPanel_->setObjectName(QStringLiteral("newsPanel"));
    newsPanel_->setAttribute(Qt::WA_StyledBackground);
    // The browser spans x −3 to 226 and y −2 to 227 inside this 191×214 panel. So 3 px on the
    // left, 35 px on the right (including the vertical scroll bar) and 13 px at the bottom are
    // clipped.
    newsPanel_->setGeometry(1, 23, 191, 214);
    newsBrowser_ = new PageBrowser(newsPanel_);
    newsBrowser_->setObjectName(QStringLiteral("WebBrowser1"));
    newsBrowser_->setAccessibleName(QStringLiteral("资 讯"));
    newsBrowser_->setFrameShape(QFrame::NoFrame);
    newsBrowser_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap inside the visible part of the panel.
    newsBrowser_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // A 180-pixel wrap width keeps text inside the visible part of the browser, which runs from x
    // 3 to 194 in browser coordinates.
    newsBrowser_->setLineWrapColumnOrWidth(180);
    webview::prepareNewsBrowser(newsBrowser_);
    // Sets the browser's initial position.
    placeNewsBrowser();
}

void WelcomeFrame::placeNewsBrowser()
{
    // The one place that sets the browser's geometry. It runs at build time, before each news load
    // and before the offline page is shown.
    newsBrowser_->setGeometry(-3, -2, 229, 229);
}

void WelcomeFrame::showLocked(bool locked)
{
    loginBox_->setVisible(locked);
    shortcutBox_->setVisible(!locked);
    // Only when locked does focus move; unlocking leaves focus where it is.
    if (locked)
        passwordEdit_->setFocus(); // keyboard users land in the password input
}

void WelcomeFrame::bindStore(Store* store)
{
    // Kept for onLogin, which uses the pointer without checking it, so this must be called before
    // the unlock button can be pressed.
    store_ = store;
}

QString WelcomeFrame::offlineHtml()
{
    // The message is shown together with fixed margins passed to showInlinePage.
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
    // Links in the offline page resolve against about:blank, so they never become http or https
    // addresses and are ignored.
    newsBrowser_->setProperty("pageUrl", QUrl(QStringLiteral("about:blank")));
    showInlinePage(newsBrowser_, offlineHtml(), QMargins(12, 20, 0, 0));
}

void WelcomeFrame::onLogo()
{
    launcher::openUrl(addresses::homePage());
}

void WelcomeFrame::onLedgerShortcut()
{
    emit ledgerRequested();
}

void WelcomeFrame::onIncomeShortcut()
{
    emit newIncomeRequested();
}

void WelcomeFrame::onExpenseShortcut()
{
    emit newExpenseRequested();
}

void WelcomeFrame::onQuickStart()
{
    emit helpRequested();
}

void WelcomeFrame::onFeedback()
{
    emit customerServiceRequested();
}

void WelcomeFrame::onLogin()
{
    // Nothing of the typed password stays in the input, whatever the outcome.
    const QString typed = passwordEdit_->text();
    // Cleared before any check, so every path through this method leaves the input empty.
    passwordEdit_->clear();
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
    // Emitted only after verifyPassword accepts the text. This method does not change what the
    // frame shows.
    emit unlocked();
}

bool WelcomeFrame::isBlankKey(QKeyEvent* event)
{
    // Compares the text the key produced, not its key code, so any key press that yields a single
    // ASCII space counts.
    return event->text() == QLatin1String(" ");
}

void WelcomeFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The banner spans the frame with the logo at its right; the rest keeps its place.
    banner_->setGeometry(0, 0, width(), 238);
    bottom_->setGeometry(0, 238, width(), 355);
    // Example: at width 972 the decoration goes to x = 972 − 300 − 8 = 664 and y = 355 − 330 = 25,
    // bottom-aligned in the strip.
    decoration_->move(width() - decoration_->width() - 8, bottom_->height() - decoration_->height());
    // At width 972 the logo sits at x = 972 − 196 = 776. At widths below 756 it stays at 560, its
    // leftmost position.
    logoButton_->move(qMax(560, width() - 172 - 24), 20);
}

bool WelcomeFrame::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        // Returning true consumes the space key press, so it never reaches the password input.
        // Every other event goes to QFrame's handling.
        if (watched == passwordEdit_ && event->type() == QEvent::KeyPress && isBlankKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QFrame::eventFilter(watched, event);
    });
}
