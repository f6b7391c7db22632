#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace backup {

class MainWindow;

// The end page: one of three panels (backup done, restore done, error) and 返 回 / 关 闭.
class ResultFrame : public QWidget {
    Q_OBJECT
public:
    ResultFrame(MainWindow& main, QWidget* parent);

    void showBackupDone(const QString& fileName, const QString& folder);
    // safetyArchive: the archive of the files as they were before, empty when there were none.
    void showRestoreDone(const QString& safetyArchive);
    // A restore that a kill interrupted, finished at this start.
    void showInterruptedRestoreFinished();
    // The error panel; reason is a short technical line under the hints.
    void showError(const QString& reason);

private:
    void showPanel(QWidget* panel);

    MainWindow& main_;
    QWidget* backupDonePanel_;
    QWidget* restoreDonePanel_;
    QWidget* errorPanel_;
    QLabel* fileNameLabel_;
    QLabel* folderLabel_;
    QLabel* reasonLabel_;
    QLabel* safetyLabel_;
    QPushButton* backButton_;
    QPushButton* closeButton_;
};

} // namespace backup
