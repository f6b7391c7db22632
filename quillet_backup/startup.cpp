/*
 * Starts the backup tool. The application object sets its name, version, Chinese Qt texts and
 * style sheet. runBackupTool then enters the data folder, builds the main window and, only if
 * entering the folder worked, finishes an interrupted restore. It then shows the window in front
 * and runs the event loop. An error entering the folder goes both to the desktop's start-failure
 * report and to the end page.
 */
#include "quillet_backup/startup.h"

#include "platform/chinese.h"
#include "platform/datafolder.h"
#include "platform/desktop.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "platform/restorejournal.h"
#include "platform/version.h"
#include "quillet_backup/mainwindow.h"

#include <QApplication>

namespace backup {

void applyLook()
{
    // One sheet for the whole application; the heading, reason and large properties set on widgets
    // pick out the matching rules.
    qApp->setStyleSheet(QStringLiteral(R"(
QMainWindow, QDialog { background: #eef4fb; }
QLabel#banner { color: white; font-size: 20px; font-weight: bold;
                background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f6fb5, stop:1 #7fb2e5); }
QPushButton, QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d6e6f7);
                           border: 1px solid #8fb0d6; border-radius: 4px; padding: 4px 10px; }
QPushButton:hover, QToolButton:hover { border-color: #2f6fb5; }
QPushButton:focus, QToolButton:focus { border: 2px solid #2f6fb5; }
QPushButton:disabled, QToolButton:disabled { color: #9aa7b5; background: #eef1f5; }
QPushButton[large="true"] { font-size: 16px; font-weight: bold; }
QLabel[heading="true"] { color: #2f6fb5; }
QLabel[reason="true"] { color: #6b7785; }
QGroupBox { border: 1px solid #8fb0d6; border-radius: 4px; margin-top: 10px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
)"));
}

void finishInterruptedRestore(MainWindow& main)
{
    // A running quillet has done it at its own start.
    InstanceGuard guard(names::kInstanceGuard);
    // The guard is a local, so it is held through the recovery below and released when the
    // function returns.
    if (!guard.tryAcquire())
        return;
    try {
        switch (restorejournal::recover(datafolder::path())) {
        case restorejournal::Outcome::Finished:
            main.showInterruptedRestoreFinished();
            break;
        case restorejournal::Outcome::Undone:
            main.showError(QStringLiteral("上次被中断的恢复未能完成，原来的数据已放回"));
            break;
        case restorejournal::Outcome::Nothing:
            break;
        }
    } catch (const restorejournal::Error& e) {
        // A recovery that throws is shown with its message on the end page instead of ending the
        // program.
        main.showError(QStringLiteral("上次被中断的恢复无法完成: %1").arg(e.message()));
    }
}

BackupApplication::BackupApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(names::kBackupProgram);
    setApplicationVersion(version::text());
    chinese::install(*this);
    applyLook();
}

int runBackupTool(int& argc, char** argv)
{
    BackupApplication app(argc, argv);
    desktop::identify(names::kBackupProgram);
    // Bare data file names and settings files resolve in the data folder.
    const QString error = datafolder::enter();

    MainWindow main;
    // When the data folder cannot be entered, recovery is skipped and only the error is shown.
    if (!error.isEmpty()) {
        desktop::reportStartFailure(error);
        main.showError(error);
    } else {
        finishInterruptedRestore(main);
    }
    main.show();
    // Started by quillet's daily reminder, the tool must come up in front of quillet's window.
    main.raise();
    main.activateWindow();
    return QApplication::exec();
}

} // namespace backup
