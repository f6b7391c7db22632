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

private:
    void onArchiveChosen();
    void onStartRestore();
    void onBack();
    // Once quillet is closed and its guard held: the safety archive, then the data files.
    void replaceFiles();
    void workDone(const QString& error);
    void checked();
    void closerDone(closechannel::Outcome outcome);
    void finished(const QString& error);
    void reset();

    MainWindow& main_;
    QGroupBox* archivesBox_;
    QListWidget* archiveList_;
    QGroupBox* chosenBox_;
    QLabel* chosenLabel_;
    QLabel* noticeLabel_;
    QLabel* waitingLabel_; // shown while quillet is asked to close
    QToolButton* startButton_;
    QToolButton* backButton_;
    // One-shot, 1000 ms; tests shorten it.
    QTimer* replaceDelay_;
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
