#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace backup {

class BusyIndicator;
class MainWindow;
class Worker;

// The backup page: shows the work in progress, then writes the archive and moves on to the end page.
class BackupFrame : public QWidget {
    Q_OBJECT
public:
    BackupFrame(MainWindow& main, QWidget* parent);
    ~BackupFrame() override;

    // "立即备份数据": shows this page and starts the delay; the backup runs when it ends.
    void start();
    bool busy() const;

private:
    void runBackup();
    void finished(const QString& error);

    MainWindow& main_;
    BusyIndicator* busyIndicator_;
    QLabel* workingLabel_;
    // One-shot, 3000 ms; tests shorten it.
    QTimer* delay_;
    Worker* worker_;
    QString written_;
    QString folder_;
};

} // namespace backup
