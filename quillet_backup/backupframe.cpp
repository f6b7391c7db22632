#include "quillet_backup/backupframe.h"

#include "platform/datafolder.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/busyindicator.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/seams.h"
#include "quillet_backup/worker.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace backup {

BackupFrame::BackupFrame(MainWindow& main, QWidget* parent)
    : QWidget(parent), Image1(new BusyIndicator(this)), bsSkinStdLabel1(new QLabel(this)), Timer1(new QTimer(this)),
      main_(main), worker_(new Worker(this))
{
    setObjectName(QStringLiteral("Fr_beifen1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    bsSkinStdLabel1->setObjectName(QStringLiteral("bsSkinStdLabel1"));
    bsSkinStdLabel1->setText(QStringLiteral("正在备份数据，请稍后...."));
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(16);
    font.setBold(true);
    bsSkinStdLabel1->setFont(font);
    bsSkinStdLabel1->setStyleSheet(QStringLiteral("color: green;"));

    auto* row = new QHBoxLayout(this);
    row->addStretch();
    row->addWidget(Image1);
    row->addSpacing(12);
    row->addWidget(bsSkinStdLabel1);
    row->addStretch();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &BackupFrame::Timer1Timer);
    connect(worker_, &Worker::done, this, &BackupFrame::finished);
}

BackupFrame::~BackupFrame()
{
    worker_->wait();
}

bool BackupFrame::busy() const
{
    return Timer1->isActive() || worker_->busy();
}

void BackupFrame::start()
{
    main_.showPage(this);
    Timer1->start();
}

void BackupFrame::Timer1Timer()
{
    Timer1->stop();
    if (worker_->busy())
        return;
    const QDateTime when = now();
    const QString folder = main_.backupFolder();
    const bool makeFolder = main_.usesDefaultFolder();
    const QString program = datafolder::path();
    folder_ = folder;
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
    if (error.isEmpty())
        main_.Fr_end1->showBackupDone(written_, folder_);
    else
        main_.Fr_end1->showError(error);
}

} // namespace backup
