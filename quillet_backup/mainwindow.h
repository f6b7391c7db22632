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

    WelcomeFrame* Fr_wel1 = nullptr;
    BackupFrame* Fr_beifen1 = nullptr;
    RestoreFrame* Fr_huifu1 = nullptr;
    ResultFrame* Fr_end1 = nullptr;
    SettingsDialog* setbackup = nullptr;

    // Shows one page and hides the other three.
    void showPage(QWidget* page);
    QWidget* currentPage() const;

    // The folder archives are written to and listed from: the stored one, or the default.
    QString backupFolder() const;
    // True while no folder is stored, so the default folder may be created.
    bool usesDefaultFolder() const { return mldir_.isEmpty(); }

    // Reads mldir and ztc from backupset.ini and shows them on the start page.
    void readSettings();

private:
    void FormCreate();

    QLabel* banner_ = nullptr;
    QString mldir_;
    QString ztc_;
};

} // namespace backup
