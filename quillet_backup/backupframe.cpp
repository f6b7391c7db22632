/*
 * Runs the backup page: start shows the page and arms the one-shot delay, whose timeout calls
 * runBackup, which hands the backup to the Worker; the Worker's done signal reaches finished,
 * which passes the outcome to MainWindow's result page. written_ and folder_ are shared: both are
 * set before the worker runs, written_ is filled on the worker thread, and finished reads them
 * once done reports. busy counts both the pending delay and the running worker.
 */
#include "quillet_backup/backupframe.h"

#include "platform/datafolder.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/busyindicator.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/seams.h"
#include "quillet_backup/worker.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace backup {

BackupFrame::BackupFrame(MainWindow& main, QWidget* parent)
    : QWidget(parent), main_(main), busyIndicator_(new BusyIndicator(this)), workingLabel_(new QLabel(this)),
      delay_(new QTimer(this)), worker_(new Worker(this))
{
    setObjectName(QStringLiteral("Fr_beifen1"));
    busyIndicator_->setObjectName(QStringLiteral("Image1"));
    workingLabel_->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    workingLabel_->setText(QStringLiteral("正在备份数据，请稍后...."));
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(16);
    font.setBold(true);
    workingLabel_->setFont(font);
    workingLabel_->setStyleSheet(QStringLiteral("color: green;"));

    auto* row = new QHBoxLayout(this);
    row->addStretch();
    row->addWidget(busyIndicator_);
    row->addSpacing(12);
    row->addWidget(workingLabel_);
    row->addStretch();

    delay_->setObjectName(QStringLiteral("Timer1"));
    delay_->setSingleShot(true);
    delay_->setInterval(3000);
    // The backup starts only when the delay ends, so the page is shown before any file work
    // begins.
    connect(delay_, &QTimer::timeout, this, &BackupFrame::runBackup);
    connect(worker_, &Worker::done, this, &BackupFrame::finished);
}

BackupFrame::~BackupFrame()
{
    // Waits for a running backup, since its lambda writes written_ of this object.
    worker_->wait();
}

bool BackupFrame::busy() const
{
    // runBackup stops the timer and starts the worker in one call, so there is no moment between
    // the two when this is false.
    return delay_->isActive() || worker_->busy();
}

void BackupFrame::start()
{
    main_.showPage(this);
    delay_->start();
}

void BackupFrame::runBackup()
{
    delay_->stop();
    // A backup already running is not started a second time; this call is dropped.
    if (worker_->busy())
        return;
    // Each value is taken here, on the GUI thread, and copied into the lambda, so the worker never
    // reads MainWindow.
    const QDateTime when = now();
    const QString folder = main_.backupFolder();
    const bool makeFolder = main_.usesDefaultFolder();
    const QString program = datafolder::path();
    folder_ = folder;
    // written_ starts empty for each run and is filled only when writeBackup returns.
    written_.clear();
    worker_->run([this, when, folder, makeFolder, program] {
        // Only the default folder is made; a chosen folder that went away is an error.
        if (makeFolder && !QDir().mkpath(folder))
            throw BackupError(QStringLiteral("无法创建备份位置: %1").arg(folder));
        written_ = writeBackup(program, folder, when);
    });
}

void BackupFrame::finished(const QString& error)
{
    // An empty error means the backup succeeded.
    if (error.isEmpty())
        main_.showBackupDone(written_, folder_);
    else
        main_.showError(error);
}

} // namespace backup
