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

    QPushButton* bsSkinButton1;      // 立即备份数据
    QPushButton* bsSkinButton2;      // 从备份恢复数据
    QLabel* lb_tishi;                // the reminder text
    QLineEdit* ed_mldir;             // the backup folder
    QToolButton* bsSkinSpeedButton1; // open the folder
    QToolButton* bsSkinSpeedButton2; // 设置
    QToolButton* bsSkinSpeedButton3; // 问题反馈

    void bsSkinButton1Click();
    void bsSkinButton2Click();
    void bsSkinSpeedButton1Click();
    void bsSkinSpeedButton2Click();
    void bsSkinSpeedButton3Click();

private:
    MainWindow& main_;
};

} // namespace backup
