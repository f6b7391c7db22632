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
    // The error panel; reason is a short technical line under the hints.
    void showError(const QString& reason);

    QWidget* pl_ok_beifen;
    QWidget* pl_ok_huifu;
    QWidget* pl_end;
    QLabel* lb_filename;
    QLabel* lb_folder;
    QLabel* lb_reason;
    QLabel* lb_safety;
    QPushButton* bt_fanhui; // 返 回
    QPushButton* bt_guanbi; // 关 闭

    void bt_fanhuiClick();
    void bt_guanbiClick();

private:
    void showPanel(QWidget* panel);

    MainWindow& main_;
};

} // namespace backup
