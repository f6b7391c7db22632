#include "quillet_backup/restoreframe.h"

#include "platform/closechannel.h"
#include "platform/datafolder.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/seams.h"
#include "quillet_backup/welcomeframe.h"
#include "quillet_backup/worker.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace backup {

RestoreFrame::RestoreFrame(MainWindow& main, QWidget* parent)
    : QWidget(parent), Timer1(new QTimer(this)), main_(main), worker_(new Worker(this))
{
    setObjectName(QStringLiteral("Fr_huifu1"));

    bsSkinGroupBox1 = new QGroupBox(QStringLiteral("请选择需要恢复的数据"), this);
    bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    bsSkinListBox1 = new QListWidget(bsSkinGroupBox1);
    bsSkinListBox1->setObjectName(QStringLiteral("bsSkinListBox1"));
    bsSkinListBox1->setAccessibleName(QStringLiteral("请选择需要恢复的数据"));
    bsSkinListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont listFont;
    listFont.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    listFont.setPixelSize(16);
    bsSkinListBox1->setFont(listFont);
    bsSkinListBox1->setStyleSheet(QStringLiteral("color: black;"));
    (new QVBoxLayout(bsSkinGroupBox1))->addWidget(bsSkinListBox1);

    bsSkinGroupBox2 = new QGroupBox(QStringLiteral("您已选中的数据包"), this);
    bsSkinGroupBox2->setObjectName(QStringLiteral("bsSkinGroupBox2"));
    lb_name = new QLabel(bsSkinGroupBox2);
    lb_name->setObjectName(QStringLiteral("lb_name"));
    lb_name->setWordWrap(true);
    QFont nameFont = listFont;
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    lb_name->setFont(nameFont);
    lb_name->setStyleSheet(QStringLiteral("color: green;"));
    lb_notice = new QLabel(
        QStringLiteral(
            "请注意：\n\n·数据恢复会自动覆盖当前数据。恢复前的数据会先自动备份（列表中标为“恢复前自动备份”），"
            "需要时可从它恢复。\n\n"
            "·点击\"开始恢复\"按钮后，Quillmate会自动关闭。"),
        bsSkinGroupBox2);
    lb_notice->setObjectName(QStringLiteral("lb_notice"));
    lb_notice->setWordWrap(true);
    QFont noticeFont;
    noticeFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    noticeFont.setPixelSize(12);
    lb_notice->setFont(noticeFont);
    lb_notice->setStyleSheet(QStringLiteral("color: red;"));
    bsSkinSpeedButton2 = new QToolButton(bsSkinGroupBox2);
    bsSkinSpeedButton2->setObjectName(QStringLiteral("bsSkinSpeedButton2"));
    bsSkinSpeedButton2->setText(QStringLiteral("开始恢复"));
    bsSkinSpeedButton2->setAccessibleName(QStringLiteral("开始恢复"));
    bsSkinSpeedButton2->setFocusPolicy(Qt::StrongFocus);
    bsSkinSpeedButton2->setMinimumSize(96, 28);
    auto* right = new QVBoxLayout(bsSkinGroupBox2);
    right->addWidget(lb_name);
    right->addWidget(lb_notice);
    right->addStretch();
    lb_waiting = new QLabel(bsSkinGroupBox2);
    lb_waiting->setObjectName(QStringLiteral("lb_waiting"));
    lb_waiting->hide();
    right->addWidget(lb_waiting);
    right->addWidget(bsSkinSpeedButton2, 0, Qt::AlignHCenter);

    bsSkinSpeedButton3 = new QToolButton(this);
    bsSkinSpeedButton3->setObjectName(QStringLiteral("bsSkinSpeedButton3"));
    bsSkinSpeedButton3->setText(QStringLiteral("返回"));
    bsSkinSpeedButton3->setAccessibleName(QStringLiteral("返回"));
    bsSkinSpeedButton3->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    bsSkinSpeedButton3->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bsSkinSpeedButton3->setFocusPolicy(Qt::StrongFocus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->addWidget(bsSkinGroupBox1, 0, 0, 2, 1);
    grid->addWidget(bsSkinGroupBox2, 0, 1);
    grid->addWidget(bsSkinSpeedButton3, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    // Room for a whole archive name on the left.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 1);

    setTabOrder(bsSkinListBox1, bsSkinSpeedButton2);
    setTabOrder(bsSkinSpeedButton2, bsSkinSpeedButton3);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);

    // A click chooses; so does moving the selection with the keyboard.
    connect(bsSkinListBox1, &QListWidget::itemClicked, this, &RestoreFrame::bsSkinListBox1ListBoxClick);
    connect(bsSkinListBox1, &QListWidget::itemSelectionChanged, this, &RestoreFrame::bsSkinListBox1ListBoxClick);
    connect(bsSkinSpeedButton2, &QToolButton::clicked, this, &RestoreFrame::bsSkinSpeedButton2Click);
    connect(bsSkinSpeedButton3, &QToolButton::clicked, this, &RestoreFrame::bsSkinSpeedButton3Click);
    connect(Timer1, &QTimer::timeout, this, &RestoreFrame::Timer1Timer);
    connect(worker_, &Worker::done, this, &RestoreFrame::workDone);
    reset();
}

RestoreFrame::~RestoreFrame()
{
    // The guard must outlive the file work and the wait for quillet.
    delete closer_;
    worker_->wait();
}

bool RestoreFrame::busy() const
{
    return step_ != Step::Idle;
}

void RestoreFrame::fill(const QStringList& archives)
{
    bsSkinListBox1->clear();
    // Each archive by its moment, whole; the file name goes with it for the restore and the tooltip.
    for (const QString& name : archives) {
        auto* item = new QListWidgetItem(archiveCaption(name), bsSkinListBox1);
        item->setData(Qt::UserRole, name);
        item->setToolTip(name);
    }
}

void RestoreFrame::reset()
{
    bsSkinListBox1->clear();
    chosen_.clear();
    lb_name->clear();
    bsSkinSpeedButton2->setEnabled(false);
    bsSkinGroupBox2->hide();
}

void RestoreFrame::bsSkinListBox1ListBoxClick()
{
    if (busy())
        return;
    const QList<QListWidgetItem*> selected = bsSkinListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    chosen_ = selected.first()->data(Qt::UserRole).toString();
    lb_name->setText(selected.first()->text() + QLatin1Char('\n') + chosen_);
    bsSkinSpeedButton2->setEnabled(true);
    bsSkinGroupBox2->show();
}

void RestoreFrame::bsSkinSpeedButton3Click()
{
    if (busy())
        return;
    main_.showPage(main_.Fr_wel1);
    reset();
}

void RestoreFrame::bsSkinSpeedButton2Click()
{
    if (busy() || chosen_.isEmpty())
        return;
    bsSkinSpeedButton2->setEnabled(false);
    bsSkinSpeedButton3->setEnabled(false);
    bsSkinListBox1->setEnabled(false);
    // The whole archive is checked before quillet is asked to close: a bad archive leaves
    // both quillet and its files alone.
    step_ = Step::Checking;
    const QString archive = QDir(main_.backupFolder()).filePath(chosen_);
    const QString program = datafolder::path();
    checked_.reset();
    // checked_ is the worker's until done() arrives.
    worker_->run([this, archive, program] { checked_ = std::make_shared<Restore>(archive, program); });
}

void RestoreFrame::workDone(const QString& error)
{
    if (!error.isEmpty() || step_ == Step::Replacing) {
        finished(error);
        return;
    }
    checked();
}

void RestoreFrame::checked()
{
    // Closing quillet and taking its guard go together: while we hold it, quillet cannot start
    // again and open the files half-way through. The wait runs on the event loop, so the
    // window stays alive while quillet takes its time.
    guard_ = std::make_unique<InstanceGuard>(names::kInstanceGuard);
    closer_ = new closechannel::Closer(names::kApplicationTitle, *guard_, this);
    connect(closer_, &closechannel::Closer::finished, this, &RestoreFrame::closerDone);
    lb_waiting->setText(QStringLiteral("正在等待 Quillmate 关闭……"));
    lb_waiting->show();
    closer_->start(closeTimeout());
}

void RestoreFrame::closerDone(closechannel::Outcome outcome)
{
    closer_->deleteLater();
    closer_ = nullptr;
    lb_waiting->hide();
    if (outcome == closechannel::Outcome::StillRunning) {
        finished(QStringLiteral("Quillmate 仍在运行，未能关闭；数据未作任何改动"));
        return;
    }
    if (outcome == closechannel::Outcome::NoGuard) {
        finished(QStringLiteral("没有只属于当前用户的运行文件夹，无法确认 Quillmate 是否在运行；为安全起见未进行恢复，"
                                "数据未作任何改动"));
        return;
    }
    Timer1->start();
}

void RestoreFrame::Timer1Timer()
{
    Timer1->stop();
    if (step_ != Step::Checking || !checked_ || worker_->busy() || !guard_ || !guard_->isHeld())
        return;
    step_ = Step::Replacing;
    std::shared_ptr<Restore> restore = checked_;
    const QString program = datafolder::path();
    const QString folder = main_.backupFolder();
    const bool makeFolder = main_.usesDefaultFolder();
    const QDateTime when = now();
    safety_.clear();
    worker_->run([this, restore, program, folder, makeFolder, when] {
        // The current files go into an archive first, so a mistaken restore can be undone.
        try {
            if (makeFolder && !QDir().mkpath(folder))
                throw BackupError(QStringLiteral("无法创建备份位置: %1").arg(folder));
            safety_ = writeSafetyArchive(program, folder, when);
        } catch (const BackupError& e) {
            throw BackupError(QStringLiteral("恢复前未能备份当前数据，恢复未进行: %1").arg(e.message()));
        }
        restore->commit();
    });
}

void RestoreFrame::finished(const QString& error)
{
    // Unused extracted files go before quillet may start again.
    checked_.reset();
    guard_.reset();
    step_ = Step::Idle;
    if (error.isEmpty())
        main_.Fr_end1->showRestoreDone(safety_);
    else
        main_.Fr_end1->showError(error);
    reset();
    bsSkinSpeedButton3->setEnabled(true);
    bsSkinListBox1->setEnabled(true);
}

} // namespace backup
