#include "quillet_backup/welcomeframe.h"

#include "platform/addresses.h"
#include "platform/launcher.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/backupframe.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/settingsdialog.h"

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
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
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
    button->setProperty("large", true);
    return button;
}

} // namespace

WelcomeFrame::WelcomeFrame(MainWindow& main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("Fr_wel1"));

    bsSkinButton1 = largeButton(this, "bsSkinButton1", QStringLiteral("立即备份数据"));
    bsSkinButton2 = largeButton(this, "bsSkinButton2", QStringLiteral("从备份恢复数据"));

    auto* reminderLabel = new QLabel(QStringLiteral("备份提醒："), this);
    lb_tishi = new QLabel(this);
    lb_tishi->setObjectName(QStringLiteral("lb_tishi"));

    auto* folderLabel = new QLabel(QStringLiteral("备份位置:"), this);
    ed_mldir = new QLineEdit(this);
    ed_mldir->setObjectName(QStringLiteral("ed_mldir"));
    ed_mldir->setReadOnly(true);
    ed_mldir->setAccessibleName(QStringLiteral("备份位置:"));
    folderLabel->setBuddy(ed_mldir);

    bsSkinSpeedButton1 = new QToolButton(this);
    bsSkinSpeedButton1->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    bsSkinSpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    bsSkinSpeedButton1->setAccessibleName(QStringLiteral("打开备份位置"));
    bsSkinSpeedButton1->setToolTip(QStringLiteral("打开备份位置"));
    bsSkinSpeedButton1->setFocusPolicy(Qt::StrongFocus);

    bsSkinSpeedButton2 =
        iconButton(this, "bsSkinSpeedButton2", QStringLiteral("设置"), QStyle::SP_FileDialogDetailedView);
    bsSkinSpeedButton3 =
        iconButton(this, "bsSkinSpeedButton3", QStringLiteral("问题反馈"), QStyle::SP_MessageBoxQuestion);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 4);
    auto* big = new QHBoxLayout;
    big->addStretch();
    big->addWidget(bsSkinButton1);
    big->addSpacing(24);
    big->addWidget(bsSkinButton2);
    big->addStretch();
    grid->addLayout(big, 0, 0, 1, 4);
    grid->setRowMinimumHeight(1, 16);
    grid->addWidget(reminderLabel, 2, 0);
    grid->addWidget(lb_tishi, 2, 1, 1, 2);
    grid->addWidget(folderLabel, 3, 0);
    grid->addWidget(ed_mldir, 3, 1);
    grid->addWidget(bsSkinSpeedButton1, 3, 2);
    grid->setColumnStretch(1, 1);
    auto* small = new QHBoxLayout;
    small->addStretch();
    small->addWidget(bsSkinSpeedButton2);
    small->addWidget(bsSkinSpeedButton3);
    grid->setRowStretch(4, 1);
    grid->addLayout(small, 5, 0, 1, 4);

    setTabOrder(bsSkinButton1, bsSkinButton2);
    setTabOrder(bsSkinButton2, ed_mldir);
    setTabOrder(ed_mldir, bsSkinSpeedButton1);
    setTabOrder(bsSkinSpeedButton1, bsSkinSpeedButton2);
    setTabOrder(bsSkinSpeedButton2, bsSkinSpeedButton3);

    connect(bsSkinButton1, &QPushButton::clicked, this, &WelcomeFrame::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &WelcomeFrame::bsSkinButton2Click);
    connect(bsSkinSpeedButton1, &QToolButton::clicked, this, &WelcomeFrame::bsSkinSpeedButton1Click);
    connect(bsSkinSpeedButton2, &QToolButton::clicked, this, &WelcomeFrame::bsSkinSpeedButton2Click);
    connect(bsSkinSpeedButton3, &QToolButton::clicked, this, &WelcomeFrame::bsSkinSpeedButton3Click);
}

void WelcomeFrame::setFolder(const QString& folder)
{
    ed_mldir->setText(folder);
    ed_mldir->setCursorPosition(0);
}

void WelcomeFrame::setReminder(const QString& value)
{
    if (value == QLatin1String("0"))
        lb_tishi->setText(QStringLiteral("无提示"));
    else if (value == QLatin1String("1"))
        lb_tishi->setText(QStringLiteral("每天软件第一次运行时"));
    else
        lb_tishi->setText(QStringLiteral("未设置"));
}

void WelcomeFrame::bsSkinButton1Click()
{
    main_.Fr_beifen1->start();
}

void WelcomeFrame::bsSkinButton2Click()
{
    main_.Fr_huifu1->fill(listArchives(main_.backupFolder()));
    main_.showPage(main_.Fr_huifu1);
}

void WelcomeFrame::bsSkinSpeedButton1Click()
{
    launcher::openFolder(main_.backupFolder());
}

void WelcomeFrame::bsSkinSpeedButton2Click()
{
    main_.setbackup->exec();
}

void WelcomeFrame::bsSkinSpeedButton3Click()
{
    launcher::openUrl(addresses::forumPage());
}

} // namespace backup
