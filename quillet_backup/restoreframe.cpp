/*
 * Runs a restore in steps: choosing an archive shows it and enables the start button;
 * onStartRestore has the Worker build a Restore, which checks and extracts the archive; a
 * successful check takes the instance guard and asks quillet to close; once it has closed, a
 * one-second delay leads to replaceFiles, which writes a safety archive and commits on the worker.
 * An error at any step, or the end of the replacing step, reaches finished, which drops the
 * Restore and the guard, reports through MainWindow and resets the page. step_ makes the handlers
 * ignore input while a restore runs; checked_ and safety_ are written on the worker thread and
 * read after done.
 */
#include "quillet_backup/restoreframe.h"

#include "platform/closechannel.h"
#include "platform/datafolder.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/seams.h"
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
    : QWidget(parent), main_(main), replaceDelay_(new QTimer(this)), worker_(new Worker(this))
{
    setObjectName(QStringLiteral("Fr_huifu1"));

    archivesBox_ = new QGroupBox(QStringLiteral("请选择需要恢复的数据"), this);
    archivesBox_->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    archiveList_ = new QListWidget(archivesBox_);
    archiveList_->setObjectName(QStringLiteral("bsSkinListBox1"));
    archiveList_->setAccessibleName(QStringLiteral("请选择需要恢复的数据"));
    archiveList_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont listFont;
    listFont.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    listFont.setPixelSize(16);
    archiveList_->setFont(listFont);
    archiveList_->setStyleSheet(QStringLiteral("color: black;"));
    (new QVBoxLayout(archivesBox_))->addWidget(archiveList_);

    chosenBox_ = new QGroupBox(QStringLiteral("您已选中的数据包"), this);
    chosenBox_->setObjectName(QStringLiteral("bsSkinGroupBox2"));
    chosenLabel_ = new QLabel(chosenBox_);
    chosenLabel_->setObjectName(QStringLiteral("lb_name"));
    chosenLabel_->setWordWrap(true);
    QFont nameFont = listFont;
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    chosenLabel_->setFont(nameFont);
    chosenLabel_->setStyleSheet(QStringLiteral("color: green;"));
    noticeLabel_ = new QLabel(
        QStringLiteral(
            "请注意：\n\n·数据恢复会自动覆盖当前数据。恢复前的数据会先自动备份（列表中标为“恢复前自动备份”），"
            "需要时可从它恢复。\n\n"
            "·点击\"开始恢复\"按钮后，Quillmate会自动关闭。"),
        chosenBox_);
    noticeLabel_->setObjectName(QStringLiteral("lb_notice"));
    noticeLabel_->setWordWrap(true);
    QFont noticeFont;
    noticeFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    noticeFont.setPixelSize(12);
    noticeLabel_->setFont(noticeFont);
    noticeLabel_->setStyleSheet(QStringLiteral("color: red;"));
    startButton_ = new QToolButton(chosenBox_);
    startButton_->setObjectName(QStringLiteral("bsSkinSpeedButton2"));
    startButton_->setText(QStringLiteral("开始恢复"));
    startButton_->setAccessibleName(QStringLiteral("开始恢复"));
    startButton_->setFocusPolicy(Qt::StrongFocus);
    startButton_->setMinimumSize(96, 28);
    auto* right = new QVBoxLayout(chosenBox_);
    right->addWidget(chosenLabel_);
    right->addWidget(noticeLabel_);
    right->addStretch();
    waitingLabel_ = new QLabel(chosenBox_);
    waitingLabel_->setObjectName(QStringLiteral("lb_waiting"));
    waitingLabel_->hide();
    right->addWidget(waitingLabel_);
    right->addWidget(startButton_, 0, Qt::AlignHCenter);

    backButton_ = new QToolButton(this);
    backButton_->setObjectName(QStringLiteral("bsSkinSpeedButton3"));
    backButton_->setText(QStringLiteral("返回"));
    backButton_->setAccessibleName(QStringLiteral("返回"));
    backButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    backButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    backButton_->setFocusPolicy(Qt::StrongFocus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->addWidget(archivesBox_, 0, 0, 2, 1);
    grid->addWidget(chosenBox_, 0, 1);
    grid->addWidget(backButton_, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    // Room for a whole archive name on the left.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 1);

    setTabOrder(archiveList_, startButton_);
    setTabOrder(startButton_, backButton_);

    replaceDelay_->setObjectName(QStringLiteral("Timer1"));
    replaceDelay_->setSingleShot(true);
    // The pause between quillet reporting it has closed and replaceFiles.
    replaceDelay_->setInterval(1000);

    // A click chooses; so does moving the selection with the keyboard.
    connect(archiveList_, &QListWidget::itemClicked, this, &RestoreFrame::onArchiveChosen);
    // Both signals lead to the same handler; calling it twice is harmless because it reads the
    // current selection each time.
    connect(archiveList_, &QListWidget::itemSelectionChanged, this, &RestoreFrame::onArchiveChosen);
    connect(startButton_, &QToolButton::clicked, this, &RestoreFrame::onStartRestore);
    connect(backButton_, &QToolButton::clicked, this, &RestoreFrame::onBack);
    connect(replaceDelay_, &QTimer::timeout, this, &RestoreFrame::replaceFiles);
    connect(worker_, &Worker::done, this, &RestoreFrame::workDone);
    // Starts with the chosen box hidden and the start button disabled until an archive is picked.
    reset();
}

RestoreFrame::~RestoreFrame()
{
    // The guard must outlive the file work and the wait for quillet.
    delete closer_;
    // A running check or commit may still write checked_ or safety_ of this object.
    worker_->wait();
}

bool RestoreFrame::busy() const
{
    // Not Idle from the start click until finished, covering the check, the wait for quillet and
    // the replacement.
    return step_ != Step::Idle;
}

void RestoreFrame::fill(const QStringList& archives)
{
    archiveList_->clear();
    // Each archive by its moment, whole; the file name goes with it for the restore and the tooltip.
    for (const QString& name : archives) {
        // The caption is shown; the real file name is kept in UserRole for onArchiveChosen.
        auto* item = new QListWidgetItem(archiveCaption(name), archiveList_);
        item->setData(Qt::UserRole, name);
        item->setToolTip(name);
    }
}

void RestoreFrame::reset()
{
    archiveList_->clear();
    chosen_.clear();
    chosenLabel_->clear();
    startButton_->setEnabled(false);
    chosenBox_->hide();
}

void RestoreFrame::onArchiveChosen()
{
    // The selection cannot change chosen_ while a restore runs.
    if (busy())
        return;
    const QList<QListWidgetItem*> selected = archiveList_->selectedItems();
    if (selected.isEmpty())
        return;
    // With single selection the first selected item is the only one.
    chosen_ = selected.first()->data(Qt::UserRole).toString();
    chosenLabel_->setText(selected.first()->text() + QLatin1Char('\n') + chosen_);
    startButton_->setEnabled(true);
    chosenBox_->show();
}

void RestoreFrame::onBack()
{
    if (busy())
        return;
    main_.showWelcome();
    // reset empties the list; chooseArchiveToRestore fills it again on the next visit.
    reset();
}

void RestoreFrame::onStartRestore()
{
    // Nothing starts until an archive has been chosen.
    if (busy() || chosen_.isEmpty())
        return;
    startButton_->setEnabled(false);
    backButton_->setEnabled(false);
    archiveList_->setEnabled(false);
    // The whole archive is checked before quillet is asked to close: a bad archive leaves
    // both quillet and its files alone.
    step_ = Step::Checking;
    // The archive path is built from the backup folder at the moment of the click.
    const QString archive = QDir(main_.backupFolder()).filePath(chosen_);
    const QString program = datafolder::path();
    // Drops an earlier Restore before the worker starts, so its extracted files are removed first.
    checked_.reset();
    // checked_ is the worker's until done() arrives.
    worker_->run([this, archive, program] { checked_ = std::make_shared<Restore>(archive, program); });
}

void RestoreFrame::workDone(const QString& error)
{
    // An error at either step, or the end of the replacing step, ends the restore; only a
    // successful check goes on.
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
    // The Closer is given guard_ by reference, so guard_ must stay alive while closer_ exists.
    closer_ = new closechannel::Closer(names::kApplicationTitle, *guard_, this);
    connect(closer_, &closechannel::Closer::finished, this, &RestoreFrame::closerDone);
    waitingLabel_->setText(QStringLiteral("正在等待 Quillmate 关闭……"));
    waitingLabel_->show();
    closer_->start(closeTimeout());
}

void RestoreFrame::closerDone(closechannel::Outcome outcome)
{
    // deleteLater, because this runs inside the Closer's own signal.
    closer_->deleteLater();
    closer_ = nullptr;
    waitingLabel_->hide();
    // In this case and the next nothing has been replaced; finished drops checked_, which removes
    // the extracted files.
    if (outcome == closechannel::Outcome::StillRunning) {
        finished(QStringLiteral("Quillmate 仍在运行，未能关闭；数据未作任何改动"));
        return;
    }
    if (outcome == closechannel::Outcome::NoGuard) {
        finished(QStringLiteral("没有只属于当前用户的运行文件夹，无法确认 Quillmate 是否在运行；为安全起见未进行恢复，"
                                "数据未作任何改动"));
        return;
    }
    // Every other outcome continues to the replacement after the delay.
    replaceDelay_->start();
}

void RestoreFrame::replaceFiles()
{
    replaceDelay_->stop();
    // A timeout that comes at the wrong time does nothing: the check must have passed, the worker
    // must be idle and the guard must still be held.
    if (step_ != Step::Checking || !checked_ || worker_->busy() || !guard_ || !guard_->isHeld())
        return;
    step_ = Step::Replacing;
    // The lambda holds its own copy, so the Restore lives until the commit ends even if checked_
    // is reset.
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
            // The error is rethrown with a prefix and commit is never reached, so the data files
            // stay as they were.
            throw BackupError(QStringLiteral("恢复前未能备份当前数据，恢复未进行: %1").arg(e.message()));
        }
        // A failed commit puts the old files back and throws, which reaches finished as an error.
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
        main_.showRestoreDone(safety_);
    else
        main_.showError(error);
    // reset clears the chosen archive and disables start; the two lines below enable the controls
    // disabled in onStartRestore.
    reset();
    backButton_->setEnabled(true);
    archiveList_->setEnabled(true);
}

} // namespace backup
