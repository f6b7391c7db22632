/*
 * Builds the tool's window: the four pages share one grid cell, and showPage leaves just the page
 * it is given visible, so currentPage can find that page as the one not hidden. The pages ask for
 * each other through the show and start methods, which hand the request to the right page. The
 * stored folder and reminder are read from settings when the window is built and again whenever
 * the settings dialog reports saved; backupFolder resolves the stored folder afresh on each call.
 */
#include "quillet_backup/mainwindow.h"

#include "platform/returnkey.h"
#include "quillet_backup/archive.h"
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
    welcome_ = new WelcomeFrame(*this, pageArea);
    backup_ = new BackupFrame(*this, pageArea);
    restore_ = new RestoreFrame(*this, pageArea);
    result_ = new ResultFrame(*this, pageArea);
    // All four pages sit in cell (0, 0), one on top of another; only their visibility decides
    // which one is seen.
    for (QWidget* page : {static_cast<QWidget*>(welcome_), static_cast<QWidget*>(backup_),
                          static_cast<QWidget*>(restore_), static_cast<QWidget*>(result_)})
        pages->addWidget(page, 0, 0);
    column->addWidget(pageArea, 1);
    setCentralWidget(client);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    status->setSizeGripEnabled(false);
    setStatusBar(status);

    resize(572, 360);
    // Centres the window in the primary screen's available area; with no screen it keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    showPage(welcome_);
    // Needs welcome_ to exist already; later reads come from the dialog's saved signal connected
    // below.
    readSettings();
    settings_ = new SettingsDialog(this);
    connect(settings_, &SettingsDialog::saved, this, &MainWindow::readSettings);
}

MainWindow::~MainWindow() = default;

void MainWindow::readSettings()
{
    storedFolder_ = settings::storedFolder();
    storedReminder_ = settings::storedReminder();
    // backupFolder rather than storedFolder_, so the start page shows the default folder while
    // none is stored.
    welcome_->setFolder(backupFolder());
    welcome_->setReminder(storedReminder_);
}

QString MainWindow::backupFolder() const
{
    return settings::effectiveFolder(storedFolder_);
}

void MainWindow::showPage(QWidget* page)
{
    // A page that is not one of the four hides all of them, and currentPage then returns nullptr.
    for (QWidget* p : {static_cast<QWidget*>(welcome_), static_cast<QWidget*>(backup_), static_cast<QWidget*>(restore_),
                       static_cast<QWidget*>(result_)})
        p->setVisible(p == page);
}

QWidget* MainWindow::currentPage() const
{
    for (QWidget* p : {static_cast<QWidget*>(welcome_), static_cast<QWidget*>(backup_), static_cast<QWidget*>(restore_),
                       static_cast<QWidget*>(result_)}) {
        // isHidden rather than isVisible, so the answer holds even while the window itself is not
        // shown.
        if (!p->isHidden())
            return p;
    }
    return nullptr;
}

void MainWindow::showWelcome()
{
    showPage(welcome_);
}

void MainWindow::startBackup()
{
    backup_->start();
}

void MainWindow::chooseArchiveToRestore()
{
    // The list is read again each time the page opens, so archives written since then appear.
    restore_->fill(listArchives(backupFolder()));
    showPage(restore_);
}

void MainWindow::openSettings()
{
    // exec blocks in a modal loop until the dialog closes.
    settings_->exec();
}

void MainWindow::showBackupDone(const QString& fileName, const QString& folder)
{
    result_->showBackupDone(fileName, folder);
}

void MainWindow::showRestoreDone(const QString& safetyArchive)
{
    result_->showRestoreDone(safetyArchive);
}

void MainWindow::showInterruptedRestoreFinished()
{
    result_->showInterruptedRestoreFinished();
}

void MainWindow::showError(const QString& reason)
{
    result_->showError(reason);
}

} // namespace backup
