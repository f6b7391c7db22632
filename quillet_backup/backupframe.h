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

    // "立即备份数据": shows this page and starts Timer1; the backup runs when it fires.
    void start();
    bool busy() const;

    BusyIndicator* Image1;
    QLabel* bsSkinStdLabel1;
    // One-shot, 3000 ms; tests shorten it.
    QTimer* Timer1;

    void Timer1Timer();

private:
    void finished(const QString& error);

    MainWindow& main_;
    Worker* worker_;
    QString written_;
    QString folder_;
};

} // namespace backup
