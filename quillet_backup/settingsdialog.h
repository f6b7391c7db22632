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

    QLineEdit* bsSkinEdit1;          // the backup folder, read-only
    QToolButton* bsSkinSpeedButton1; // 更改
    QCheckBox* bsSkinCheckRadioBox1; // 每天软件第一次运行时
    QPushButton* bsSkinButton1;      // 确  定
    QPushButton* bsSkinButton2;      // 取  消
    QLabel* lb_error;                // a save that failed, in the dialog itself

    void bsSkinSpeedButton1Click();
    void bsSkinButton1Click();
    void bsSkinButton2Click();

Q_SIGNALS:
    // backupset.ini was written; the start page reads it back.
    void saved();

private:
    void FormCreate();
};

} // namespace backup
