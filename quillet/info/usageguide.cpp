/*
 * Builds five pages of rich text at the same spot, and showPage keeps exactly one of them visible.
 * Each of the first four pages' buttons shows the next page, and the last one accepts the dialog.
 * The check box on page 1 mirrors pro_set/run in iset.ini. Each show made by the program rereads
 * the setting and goes back to page 1. Each toggle writes the setting, and a failed write puts the
 * box back before rethrowing.
 */
#include "quillet/info/usageguide.h"

#include "quillet/common/handler.h"

#include "platform/inifile.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

namespace {

// Every page gets this geometry at 0,0, so all five pages cover the same area.
constexpr int kPageWidth = 642;
constexpr int kPageHeight = 400;
// Only the values "1" and "0" are read and written under this key.
const QString kSection = QStringLiteral("pro_set");
const QString kKey = QStringLiteral("run");

// The pages_ are drawn as text; each keeps the look of one page of a printed leaflet.
const char* const kPageStyle = "background-color: #E3EEFD;";

// The three-argument arg fills %1 to %3 in one pass, so a percent sign inside mark or title is not
// substituted again.
QString pageHtml(const QString& mark, const QString& title, const QString& body)
{
    return QStringLiteral("<div style=\"color:#6b7b93; font-size:12px;\">%1</div>"
                          "<h2 style=\"color:#123a75;\">%2</h2>"
                          "<div style=\"font-size:14px; color:#222;\">%3</div>")
        .arg(mark, title, body);
}

} // namespace

UsageGuide::UsageGuide(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("使用指南"));
    // Only a title bar and a close button: no minimize, maximize or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(641, 403);

    // Pages are added in index order into pages_, and the check box and buttons below need them to
    // exist already.
    addPage(0, pageHtml(QStringLiteral("1 / 5"), QStringLiteral("Quillmate 使用指南"),
                        QStringLiteral("<p>感谢您选择 Corvane永久免费Quillmate！</p>"
                                       "<p>它帮您记下收入、支出以及应收、应付账款，<br>"
                                       "还可以同时管理多个账本。</p>")));
    addPage(1, pageHtml(QStringLiteral("2 / 5"), QStringLiteral("界面介绍"),
                        QStringLiteral("<p>主窗口分为四个区域：</p>"
                                       "<ol><li>导航栏：左侧，切换账本、汇总、统计及系统功能；</li>"
                                       "<li>工具栏：新收入、新支出、修改、删除、查询、打印等按钮；</li>"
                                       "<li>当前账本：显示正在使用的账本及其合计；</li>"
                                       "<li>数据表格：当前账本的全部收支记录。</li></ol>")));
    addPage(2, pageHtml(QStringLiteral("3 / 5"), QStringLiteral("一、添加收入、支出记录"),
                        QStringLiteral("<p>在导航栏中选择“账 本”，然后在工具栏中点击“新收入”或“新支出”，"
                                       "填写摘要、单位名称和金额后保存即可。</p>"
                                       "<p style=\"font-size:12px;\">摘要和单位名称可输入拼音首字母（如 gz）、"
                                       "全拼或其中的字，从弹出的候选项中用上下键和回车选择；日期可直接输入 "
                                       "2026-12-12、20261212 或 12-12（今年），按 +/- 前后一天。<br>"
                                       "按键：新收入 Ctrl+I，新支出 Ctrl+O，明 细 Ctrl+D，修改选中 F2 或回车，"
                                       "删除选中 Del，速 查 Ctrl+F，刷新 F5，打 印 Ctrl+P，新账本 Ctrl+B，"
                                       "切换账本 Ctrl+Shift+B，帮 助 F1；导航栏各项 Ctrl+1 至 Ctrl+0（自上而下，"
                                       "往来对账 Ctrl+5，收支报表 Ctrl+6；帮 助为 F1，关 于没有）；"
                                       "对话框中按 Esc 关闭且不保存。</p>")));
    addPage(3, pageHtml(QStringLiteral("4 / 5"), QStringLiteral("二、新建及切换账本"),
                        QStringLiteral("<p>当前账本一行的“[切换]”可以换到另一个账本，"
                                       "或修改、删除账本；</p><p>点击“新账本”按钮可以新建一个账本。</p>")));
    addPage(4, pageHtml(QStringLiteral("5 / 5"), QStringLiteral("开始使用！"),
                        QStringLiteral("<p>现在就开始记账吧。祝您生意兴隆！</p>"
                                       "<p>遇到问题时，请点击主窗口状态栏中的“Corvane客服”与我们联系。</p>")));

    // The box's parent is page 1, so it hides and shows with that page.
    startupBox_ = new QCheckBox(QStringLiteral("启动时弹出使用指南"), pages_[0]);
    startupBox_->setObjectName(QStringLiteral("bsSkinCheckRadioBox1"));
    startupBox_->setAccessibleName(startupBox_->text());
    // The box sits below the page text, which ends at y 324 (24 + 300).
    startupBox_->setGeometry(24, 352, 240, 24);
    // Without a setting the guide does not open at start, yet the box shows ticked.
    startupBox_->setChecked(true);
    // The box's state, however it changed (click, Space, a screen reader's toggle), not the click.
    onSignal(startupBox_, &QCheckBox::toggled, this, &UsageGuide::onStartupToggled);

    // Each page's button walks on to the next page; the last one's closes the guide.
    const char* names[] = {"bsSkinLinkImage7", "bsSkinLinkImage8", "bsSkinLinkImage9", "bsSkinLinkImage10",
                           "bsSkinLinkImage6"};
    const QString captions[] = {QStringLiteral("开 始"), QStringLiteral("下一步"), QStringLiteral("下一步"),
                                QStringLiteral("下一步"), QStringLiteral("开始使用！")};
    // Buttons 0 to 3 show page i + 1; for example, page 3's button (i = 2) shows index 3.
    for (int i = 0; i < 5; ++i) {
        pageButtons_[i] = addPageButton(i, names[i], captions[i]);
        if (i < 4)
            onSignal(pageButtons_[i], &QPushButton::clicked, this, [this, i] { showPage(i + 1); });
    }
    connect(pageButtons_[4], &QPushButton::clicked, this, &QDialog::accept);
    // Tab goes from the box to page 1's button, the only other control on that page.
    setTabOrder(startupBox_, pageButtons_[0]);
    // Hides pages 2 to 5, so the guide starts on page 1.
    showPage(0);
}

QWidget* UsageGuide::addPage(int index, const QString& html)
{
    // The page is a child of the dialog, and pages_ holds the pointer. The Qt parent owns the
    // page.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(index + 1));
    page->setGeometry(0, 0, kPageWidth, kPageHeight);
    page->setAutoFillBackground(true);
    page->setStyleSheet(QString::fromLatin1(kPageStyle));
    auto* text = new QLabel(html, page);
    text->setObjectName(QStringLiteral("pageText%1").arg(index + 1));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Text area at 40,24, 562 wide (642 − 80) and 300 high, above the box and the button.
    text->setGeometry(40, 24, kPageWidth - 80, 300);
    pages_[index] = page;
    return page;
}

QPushButton* UsageGuide::addPageButton(int index, const char* name, const QString& caption)
{
    // The button is a child of its page, so only the visible page's button can be clicked or
    // reached by Tab.
    auto* b = new QPushButton(caption, pages_[index]);
    b->setObjectName(QString::fromLatin1(name));
    // Spaces are removed from the name, so "开 始" is read as "开始".
    b->setAccessibleName(caption.simplified().remove(QLatin1Char(' ')));
    // The page's text is its description for a screen reader.
    b->setAccessibleDescription(pages_[index]->findChild<QLabel*>()->text());
    // Every button sits at x 492 (642 − 150), y 344, and is 110 by 32, so the right edge is 602.
    b->setGeometry(kPageWidth - 150, 344, 110, 32);
    b->setDefault(false);
    // Auto-default lets Enter press whichever page button has focus.
    b->setAutoDefault(true);
    return b;
}

// Reads each page's own hidden flag, which showPage sets, rather than its on-screen visibility.
int UsageGuide::currentPage() const
{
    for (int i = 0; i < 5; ++i) {
        if (!pages_[i]->isHidden())
            return i;
    }
    return -1;
}

void UsageGuide::showPage(int index)
{
    // The other pages are hidden first, then the chosen page is shown.
    for (int i = 0; i < 5; ++i) {
        if (i != index)
            pages_[i]->setVisible(false);
    }
    pages_[index]->setVisible(true);
    // Keyboard users land on the page's button; Tab stays within the visible page.
    if (pageButtons_[index])
        pageButtons_[index]->setFocus();
}

// A non-spontaneous show comes from the program's own show or exec, not from the window system. So
// the setting is reread and page 1 restored each time the guide is opened. The base handler still
// runs afterwards.
void UsageGuide::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            showStoredSetting();
        QDialog::showEvent(event);
    });
}

void UsageGuide::showStoredSetting()
{
    // Any value other than "1" or "0" leaves the box as it was, ticked since construction.
    const QString run = ini::read(kSettingsFile, kSection, kKey);
    // Showing what the file says writes nothing back.
    const QSignalBlocker quiet(startupBox_);
    if (run == QLatin1String("1"))
        startupBox_->setChecked(true);
    else if (run == QLatin1String("0"))
        startupBox_->setChecked(false);
    // Each opening starts again at page 1, whatever page was shown last.
    showPage(0);
}

// Writes the box's new state as "1" or "0" each time it toggles.
void UsageGuide::onStartupToggled()
{
    const bool ticked = startupBox_->isChecked();
    try {
        ini::write(kSettingsFile, kSection, kKey, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const ini::WriteError&) {
        // The box keeps showing what the file says; the failure goes to the general error report.
        const QSignalBlocker quiet(startupBox_);
        // Signals are blocked, so this revert does not try another write. The rethrow then passes
        // the write error on.
        startupBox_->setChecked(!ticked);
        throw;
    }
}
