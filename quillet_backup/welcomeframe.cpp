/*
 * Builds the start page. It has two large buttons for backup and restore, the reminder setting and
 * backup folder shown read-only, and small settings and feedback buttons. Each button hands its
 * action to MainWindow except two: the folder button opens MainWindow's current backup folder and
 * the feedback button opens the forum page, both through the launcher. MainWindow pushes the
 * stored values in through setFolder and setReminder; the page reads no settings itself.
 */
#include "quillet_backup/welcomeframe.h"

#include "platform/addresses.h"
#include "platform/launcher.h"
#include "quillet_backup/mainwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace backup {
namespace {

QToolButton* iconButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setAccessibleName(caption);
    // The icon comes from the parent's style, so parent must not be null.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    // The caption goes under the icon, so each small button shows both.
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QPushButton* largeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(caption);
    button->setMinimumSize(180, 64);
    // The large property selects the style sheet's bigger, bold font for these two buttons.
    button->setProperty("large", true);
    return button;
}

} // namespace

WelcomeFrame::WelcomeFrame(MainWindow& main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("Fr_wel1"));

    backupButton_ = largeButton(this, "bsSkinButton1", QStringLiteral("立即备份数据"));
    restoreButton_ = largeButton(this, "bsSkinButton2", QStringLiteral("从备份恢复数据"));

    auto* reminderLabel = new QLabel(QStringLiteral("备份提醒："), this);
    reminderLabel_ = new QLabel(this);
    reminderLabel_->setObjectName(QStringLiteral("lb_tishi"));

    auto* folderLabel = new QLabel(QStringLiteral("备份位置:"), this);
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("ed_mldir"));
    // Read-only: the folder can be seen and copied here but not typed into.
    folderEdit_->setReadOnly(true);
    folderEdit_->setAccessibleName(QStringLiteral("备份位置:"));
    folderLabel->setBuddy(folderEdit_);

    openFolderButton_ = new QToolButton(this);
    openFolderButton_->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    openFolderButton_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // With no text, the accessible name and tooltip are this button's only caption.
    openFolderButton_->setAccessibleName(QStringLiteral("打开备份位置"));
    openFolderButton_->setToolTip(QStringLiteral("打开备份位置"));
    openFolderButton_->setFocusPolicy(Qt::StrongFocus);

    settingsButton_ = iconButton(this, "bsSkinSpeedButton2", QStringLiteral("设置"), QStyle::SP_FileDialogDetailedView);
    feedbackButton_ = iconButton(this, "bsSkinSpeedButton3", QStringLiteral("问题反馈"), QStyle::SP_MessageBoxQuestion);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 4);
    auto* big = new QHBoxLayout;
    big->addStretch();
    big->addWidget(backupButton_);
    big->addSpacing(24);
    big->addWidget(restoreButton_);
    big->addStretch();
    grid->addLayout(big, 0, 0, 1, 4);
    // Row 1 holds no widget; its 16-pixel minimum is the gap between the big buttons and the
    // settings rows.
    grid->setRowMinimumHeight(1, 16);
    grid->addWidget(reminderLabel, 2, 0);
    grid->addWidget(reminderLabel_, 2, 1, 1, 2);
    grid->addWidget(folderLabel, 3, 0);
    grid->addWidget(folderEdit_, 3, 1);
    grid->addWidget(openFolderButton_, 3, 2);
    grid->setColumnStretch(1, 1);
    auto* small = new QHBoxLayout;
    small->addStretch();
    small->addWidget(settingsButton_);
    small->addWidget(feedbackButton_);
    // Row 4 takes the spare height, pushing the small buttons to the bottom edge.
    grid->setRowStretch(4, 1);
    grid->addLayout(small, 5, 0, 1, 4);

    // Tab goes through the two big buttons, then the folder field and its button, then the small
    // buttons; the reminder labels take no focus.
    setTabOrder(backupButton_, restoreButton_);
    setTabOrder(restoreButton_, folderEdit_);
    setTabOrder(folderEdit_, openFolderButton_);
    setTabOrder(openFolderButton_, settingsButton_);
    setTabOrder(settingsButton_, feedbackButton_);

    connect(backupButton_, &QPushButton::clicked, this, [this] { main_.startBackup(); });
    connect(restoreButton_, &QPushButton::clicked, this, [this] { main_.chooseArchiveToRestore(); });
    connect(openFolderButton_, &QToolButton::clicked, this, &WelcomeFrame::onOpenFolder);
    connect(settingsButton_, &QToolButton::clicked, this, [this] { main_.openSettings(); });
    connect(feedbackButton_, &QToolButton::clicked, this, &WelcomeFrame::onFeedback);
}

void WelcomeFrame::setFolder(const QString& folder)
{
    folderEdit_->setText(folder);
    // Cursor at position 0 so a long path shows its beginning.
    folderEdit_->setCursorPosition(0);
}

void WelcomeFrame::setReminder(const QString& value)
{
    // Matches the stored text exactly: "0" means no reminder and "1" means daily. Anything else,
    // an absent key included, reads as not set, whereas the settings dialog ticks its box for any
    // value but "0".
    if (value == QLatin1String("0"))
        reminderLabel_->setText(QStringLiteral("无提示"));
    else if (value == QLatin1String("1"))
        reminderLabel_->setText(QStringLiteral("每天软件第一次运行时"));
    else
        reminderLabel_->setText(QStringLiteral("未设置"));
}

void WelcomeFrame::onOpenFolder()
{
    // The folder is asked of MainWindow at each click rather than taken from the text shown here.
    launcher::openFolder(main_.backupFolder());
}

void WelcomeFrame::onFeedback()
{
    launcher::openUrl(addresses::forumPage());
}

} // namespace backup
