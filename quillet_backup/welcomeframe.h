#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace backup {

class MainWindow;

// The start page: backup and restore, the backup folder and the reminder, settings and feedback.
class WelcomeFrame : public QWidget {
    Q_OBJECT
public:
    WelcomeFrame(MainWindow& main, QWidget* parent);

    void setFolder(const QString& folder);
    // "0": 无提示, "1": 每天软件第一次运行时; any other value leaves the text as it is.
    void setReminder(const QString& value);

private:
    void onOpenFolder();
    void onFeedback();

    MainWindow& main_;
    QPushButton* backupButton_;
    QPushButton* restoreButton_;
    QLabel* reminderLabel_;
    QLineEdit* folderEdit_;
    QToolButton* openFolderButton_;
    QToolButton* settingsButton_;
    QToolButton* feedbackButton_;
};

} // namespace backup
