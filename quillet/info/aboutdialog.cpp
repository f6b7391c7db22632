/*
 * Builds the about box on a fixed 495 by 257 layout in which every widget sits at set coordinates.
 * It holds a coloured banner with the product name and logo, a product name line, and a group with
 * the version, two link buttons and a donation button, plus a button for the licence notices. Each
 * link and the donation button opens its page from addresses through launcher::openUrl. The
 * notices are read from a Qt resource and shown in a modal, read-only text dialog.
 */
#include "quillet/info/aboutdialog.h"

#include "platform/addresses.h"
#include "platform/launcher.h"
#include "platform/version.h"
#include "quillet/common/appearance.h"
#include "quillet/common/handler.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE may not be used inside a namespace, so it is wrapped in a file-scope function.
// It registers the info resource before thirdPartyNotices opens a file from it.
static void initInfoResources()
{
    Q_INIT_RESOURCE(info);
}

namespace {

// Places a named label at (x, y) and sizes it to its text.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A link that looks like underlined text and is reached and pressed like a button.
QPushButton* addLink(QWidget* parent, const char* name, const QString& caption, const QString& shown, const QUrl& url,
                     int x, int y)
{
    auto* b = new QPushButton(shown, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; border: none; "
                                    "text-align: left; padding: 0; background: transparent; }"
                                    "QPushButton:focus { outline: 1px dotted #0645ad; }"));
    // Spoken as the caption and then the shown text, so the home link is read with "官网" before its
    // host.
    b->setAccessibleName(caption + QLatin1Char(' ') + shown);
    // The shown text may be only part of the address, so the full URL goes in the tooltip.
    b->setToolTip(url.toString());
    b->setGeometry(x, y, 200, 20);
    // Not auto-default, so a link that has focus does not become the button that Enter presses.
    b->setAutoDefault(false);
    return b;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于Corvane软件"));
    // The window gets a title and a close button only: no minimize, maximize or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(495, 257);

    // Banner: the product name on the left, the maker's logo on the right.
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(0, 0, 495, 80);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral("background-color: #3a6fb0;"));
    auto* bannerText = addLabel(banner, "bannerText", QStringLiteral("Quillmate"), 24, 22);
    bannerText->setStyleSheet(QStringLiteral("color: white; font-size: 28px; font-weight: bold;"));
    // Sized again once the style sheet has set its 28-pixel font, since the first sizing used the
    // default font.
    bannerText->adjustSize();
    logo_ = new QLabel(banner);
    logo_->setObjectName(QStringLiteral("Image1"));
    logo_->setPixmap(appearance::icon(QStringLiteral("logo")).pixmap(QSize(56, 56)));
    // The x position is 495 − 56 − 24 = 415, so the 56-pixel logo keeps the same 24-pixel margin
    // on the right as the banner text on the left.
    logo_->setGeometry(495 - 56 - 24, 12, 56, 56);
    logo_->setAccessibleName(QStringLiteral("Corvane"));

    productName_ = addLabel(this, "bsSkinStdLabel1", QStringLiteral("Corvane永久免费Quillmate"), 20, 100);
    // A style sheet, so the application's style sheet cannot override the name's look.
    productName_->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 14px; "
                                               "font-family: SimSun, \"宋体\", \"WenQuanYi Micro Hei\";"));
    // Polished first so the style sheet's font is in place when adjustSize measures the text.
    productName_->ensurePolished();
    productName_->adjustSize();

    versionGroup_ = new QGroupBox(QStringLiteral("版本及相关信息"), this);
    versionGroup_->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    versionGroup_->setGeometry(230, 92, 250, 152);
    addLabel(versionGroup_, "bsSkinStdLabel2", QStringLiteral("版 本:"), 14, 28);
    // The version is shown with a leading "V" before version::text().
    versionLabel_ = addLabel(versionGroup_, "bsSkinStdLabel3", QStringLiteral("V") + version::text(), 64, 28);
    addLabel(versionGroup_, "bsSkinStdLabel4", QStringLiteral("官 网:"), 14, 54);
    // Only the home page's host is shown; the whole address is in the link's tooltip.
    homeLink_ = addLink(versionGroup_, "bsSkinLinkLabel1", QStringLiteral("官网"), addresses::homePage().host(),
                        addresses::homePage(), 64, 52);
    addLabel(versionGroup_, "bsSkinStdLabel5", QStringLiteral("论 坛:"), 14, 80);
    forumLink_ = addLink(versionGroup_, "bsSkinLinkLabel2", QStringLiteral("论坛"),
                         QStringLiteral("Quillmate 用户论坛"), addresses::forumPage(), 64, 78);
    donateButton_ = new QPushButton(QStringLiteral("捐助,为了更好发展"), versionGroup_);
    donateButton_->setObjectName(QStringLiteral("bsSkinButton1"));
    donateButton_->setAccessibleName(donateButton_->text());
    donateButton_->setGeometry(14, 110, 150, 28);
    donateButton_->setAutoDefault(false);

    noticesButton_ = new QPushButton(QStringLiteral("开源组件及许可"), this);
    noticesButton_->setObjectName(QStringLiteral("noticesButton"));
    noticesButton_->setAccessibleName(noticesButton_->text());
    noticesButton_->setGeometry(20, 212, 150, 28);
    noticesButton_->setAutoDefault(false);

    onSignal(homeLink_, &QPushButton::clicked, this, &AboutDialog::openHomePage);
    onSignal(forumLink_, &QPushButton::clicked, this, &AboutDialog::openForum);
    onSignal(donateButton_, &QPushButton::clicked, this, &AboutDialog::openDonationPage);
    // The calls to setTabOrder chain the order home link, forum link, donation button, notices
    // button.
    setTabOrder(homeLink_, forumLink_);
    onSignal(noticesButton_, &QPushButton::clicked, this, &AboutDialog::showNotices);
    setTabOrder(forumLink_, donateButton_);
    setTabOrder(donateButton_, noticesButton_);
}

QString AboutDialog::thirdPartyNotices()
{
    // The resource is registered on each call, so the notices can be read without building the
    // dialog first.
    initInfoResources();
    QFile f(QStringLiteral(":/info/third-party-notices.txt"));
    // A notices file that cannot be opened gives an empty text, not an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file's bytes are read as UTF-8.
    return QString::fromUtf8(f.readAll());
}

void AboutDialog::showNotices()
{
    // A modal dialog on the stack; its widgets are its children and go with it when showNotices
    // returns.
    QDialog d(this);
    d.setObjectName(QStringLiteral("notices"));
    d.setWindowTitle(QStringLiteral("开源组件及许可"));
    auto* text = new QPlainTextEdit(thirdPartyNotices(), &d);
    text->setObjectName(QStringLiteral("noticesText"));
    text->setReadOnly(true);
    text->setAccessibleName(QStringLiteral("开源组件及许可"));
    // Keep the notices readable as written: one component per paragraph, lines not rewrapped.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // The Close button keeps its reject role but is relabelled "关闭".
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button has the reject role, so its click arrives as rejected, which ends exec.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(text);
    layout->addWidget(buttons);
    d.resize(620, 440);
    d.exec();
}

// Each of the three page openers hands its address from addresses to launcher::openUrl.
void AboutDialog::openHomePage()
{
    launcher::openUrl(addresses::homePage());
}

void AboutDialog::openForum()
{
    launcher::openUrl(addresses::forumPage());
}

void AboutDialog::openDonationPage()
{
    launcher::openUrl(addresses::donationPage());
}
