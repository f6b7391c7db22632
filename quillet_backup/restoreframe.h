#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

#include "platform/closechannel.h"

class InstanceGuard;
class QGroupBox;
class QLabel;
class QListWidget;
class QTimer;
class QToolButton;

namespace backup {

class Restore;
class MainWindow;
class Worker;

// The restore page: pick an archive, close quillet, replace the data files.
class RestoreFrame : public QWidget {
    Q_OBJECT
public:
    RestoreFrame(MainWindow& main, QWidget* parent);
    ~RestoreFrame() override;

    // Lists the archive names found by the start page.
    void fill(const QStringList& archives);
    QString chosen() const { return chosen_; }
    bool busy() const;

    QGroupBox* bsSkinGroupBox1;
    QListWidget* bsSkinListBox1;
    QGroupBox* bsSkinGroupBox2;
    QLabel* lb_name;
    QLabel* lb_notice;
    QLabel* lb_waiting;              // shown while quillet is asked to close
    QToolButton* bsSkinSpeedButton2; // 开始恢复
    QToolButton* bsSkinSpeedButton3; // 返回
    // One-shot, 1000 ms; tests shorten it.
    QTimer* Timer1;

    void bsSkinListBox1ListBoxClick();
    void bsSkinSpeedButton2Click();
    void bsSkinSpeedButton3Click();
    void Timer1Timer();

private:
    void workDone(const QString& error);
    void checked();
    void closerDone(closechannel::Outcome outcome);
    void finished(const QString& error);
    void reset();

    MainWindow& main_;
    Worker* worker_;
    QString chosen_;
    enum class Step { Idle, Checking, Replacing } step_ = Step::Idle;
    // The archive, checked and extracted, waiting to replace the data files.
    std::shared_ptr<Restore> checked_;
    // quillet's instance guard, held from its close until the files are replaced.
    std::unique_ptr<InstanceGuard> guard_;
    closechannel::Closer* closer_ = nullptr;
    // The archive of the files as they were before the restore; the worker's until done().
    QString safety_;
};

} // namespace backup
