#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace backup {

// "设 置": the backup folder and the daily reminder, kept in backupset.ini.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

Q_SIGNALS:
    // backupset.ini was written; the start page reads it back.
    void saved();

private:
    void showStoredSettings();
    void onChangeFolder();
    void onSave();
    void onCancel();

    QLineEdit* folderEdit_; // read-only
    QToolButton* changeFolderButton_;
    QCheckBox* dailyReminderBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QLabel* errorLabel_; // a save that failed, in the dialog itself
};

} // namespace backup
