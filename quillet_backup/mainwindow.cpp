#include "quillet_backup/mainwindow.h"

#include "platform/returnkey.h"
#include "quillet_backup/backupframe.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/settings.h"
#include "quillet_backup/settingsdialog.h"
#include "quillet_backup/welcomeframe.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace backup {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("CorvaneQuillmate 备份工具"));
    // Return on a focused button presses it in this window and its dialog alike.
    returnkey::pressFocusedButtons(QCoreApplication::instance());

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    banner_ = new QLabel(QStringLiteral("管理和设置您的备份数据"), client);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setFixedHeight(56);
    banner_->setIndent(20);
    column->addWidget(banner_);

    auto* pageArea = new QWidget(client);
    auto* pages = new QGridLayout(pageArea);
    pages->setContentsMargins(12, 8, 12, 8);
    Fr_wel1 = new WelcomeFrame(*this, pageArea);
    Fr_beifen1 = new BackupFrame(*this, pageArea);
    Fr_huifu1 = new RestoreFrame(*this, pageArea);
    Fr_end1 = new ResultFrame(*this, pageArea);
    for (QWidget* page : {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_beifen1),
                          static_cast<QWidget*>(Fr_huifu1), static_cast<QWidget*>(Fr_end1)})
        pages->addWidget(page, 0, 0);
    column->addWidget(pageArea, 1);
    setCentralWidget(client);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    status->setSizeGripEnabled(false);
    setStatusBar(status);

    resize(572, 360);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
    setbackup = new SettingsDialog(this);
    connect(setbackup, &SettingsDialog::saved, this, &MainWindow::readSettings);
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate()
{
    showPage(Fr_wel1);
    readSettings();
}

void MainWindow::readSettings()
{
    mldir_ = settings::storedFolder();
    ztc_ = settings::storedReminder();
    Fr_wel1->setFolder(backupFolder());
    Fr_wel1->setReminder(ztc_);
}

QString MainWindow::backupFolder() const
{
    return settings::effectiveFolder(mldir_);
}

void MainWindow::showPage(QWidget* page)
{
    for (QWidget* p : {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_beifen1),
                       static_cast<QWidget*>(Fr_huifu1), static_cast<QWidget*>(Fr_end1)})
        p->setVisible(p == page);
}

QWidget* MainWindow::currentPage() const
{
    for (QWidget* p : {static_cast<QWidget*>(Fr_wel1), static_cast<QWidget*>(Fr_beifen1),
                       static_cast<QWidget*>(Fr_huifu1), static_cast<QWidget*>(Fr_end1)}) {
        if (!p->isHidden())
            return p;
    }
    return nullptr;
}

} // namespace backup
