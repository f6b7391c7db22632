#pragma once

#include <QMainWindow>
#include <QString>

class QLabel;

namespace backup {

class WelcomeFrame;
class BackupFrame;
class RestoreFrame;
class ResultFrame;
class SettingsDialog;

// The one window of the backup tool: a banner, four pages on top of each other, a status bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows one page and hides the other three.
    void showPage(QWidget* page);
    QWidget* currentPage() const;

    // The folder archives are written to and listed from: the stored one, or the default.
    QString backupFolder() const;
    // True while no folder is stored, so the default folder may be created.
    bool usesDefaultFolder() const { return storedFolder_.isEmpty(); }

    // Reads mldir and ztc from backupset.ini and shows them on the start page.
    void readSettings();

    // What one page asks of the others.
    void showWelcome();
    void startBackup();
    void chooseArchiveToRestore();
    void openSettings();
    void showBackupDone(const QString& fileName, const QString& folder);
    void showRestoreDone(const QString& safetyArchive);
    void showInterruptedRestoreFinished();
    void showError(const QString& reason);

private:
    QLabel* banner_ = nullptr;
    WelcomeFrame* welcome_ = nullptr;
    BackupFrame* backup_ = nullptr;
    RestoreFrame* restore_ = nullptr;
    ResultFrame* result_ = nullptr;
    SettingsDialog* settings_ = nullptr;
    QString storedFolder_;
    QString storedReminder_;
};

} // namespace backup
