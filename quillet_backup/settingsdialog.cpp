/*
 * Runs the modal settings dialog. It shows the stored or default backup folder and the reminder
 * state, and lets the user pick another folder through the chooser seam. On OK it writes both
 * values to the settings file. A failed write keeps the dialog open with the reason in its own
 * label; success closes it with accept and then emits saved. Cancel closes it without writing.
 */
#include "quillet_backup/settingsdialog.h"

#include "platform/inifile.h"
#include "quillet_backup/seams.h"
#include "quillet_backup/settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace backup {

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("setbackup"));
    setWindowTitle(QStringLiteral("设 置"));
    setModal(true);

    auto* folderLabel = new QLabel(QStringLiteral("备份位置:"), this);
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("bsSkinEdit1"));
    // Read-only so the folder can only come from the chooser, never be typed.
    folderEdit_->setReadOnly(true);
    folderEdit_->setAccessibleName(QStringLiteral("备份位置:"));
    folderLabel->setBuddy(folderEdit_);
    changeFolderButton_ = new QToolButton(this);
    changeFolderButton_->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    changeFolderButton_->setText(QStringLiteral("更改"));
    changeFolderButton_->setAccessibleName(QStringLiteral("更改"));
    // StrongFocus so both Tab and a click give the button focus.
    changeFolderButton_->setFocusPolicy(Qt::StrongFocus);

    auto* reminderLabel = new QLabel(QStringLiteral("备份提醒："), this);
    dailyReminderBox_ = new QCheckBox(QStringLiteral("每天软件第一次运行时"), this);
    dailyReminderBox_->setObjectName(QStringLiteral("bsSkinCheckRadioBox1"));
    dailyReminderBox_->setAccessibleName(QStringLiteral("备份提醒：每天软件第一次运行时"));
    reminderLabel->setBuddy(dailyReminderBox_);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("lb_error"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color: red;"));
    // Hidden until a save fails; onSave fills it with the reason and shows it.
    errorLabel_->hide();

    okButton_ = new QPushButton(QStringLiteral("确  定"), this);
    okButton_->setObjectName(QStringLiteral("bsSkinButton1"));
    okButton_->setAccessibleName(QStringLiteral("确定"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取  消"), this);
    cancelButton_->setObjectName(QStringLiteral("bsSkinButton2"));
    cancelButton_->setAccessibleName(QStringLiteral("取消"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(folderEdit_, 0, 1);
    grid->addWidget(changeFolderButton_, 0, 2);
    grid->addWidget(reminderLabel, 1, 0);
    grid->addWidget(dailyReminderBox_, 1, 1, 1, 2);
    grid->addWidget(errorLabel_, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    resize(382, 205);

    // Tab goes top to bottom through the grid and ends at Cancel; the labels take no focus.
    setTabOrder(folderEdit_, changeFolderButton_);
    setTabOrder(changeFolderButton_, dailyReminderBox_);
    setTabOrder(dailyReminderBox_, okButton_);
    setTabOrder(okButton_, cancelButton_);

    connect(changeFolderButton_, &QToolButton::clicked, this, &SettingsDialog::onChangeFolder);
    connect(okButton_, &QPushButton::clicked, this, &SettingsDialog::onSave);
    connect(cancelButton_, &QPushButton::clicked, this, &SettingsDialog::onCancel);
    // Filled last, once every widget it writes to exists.
    showStoredSettings();
}

void SettingsDialog::showStoredSettings()
{
    // The folder backups go to: with none stored, the default one the start page shows too.
    folderEdit_->setText(settings::effectiveFolder(settings::storedFolder()));
    // Cursor at position 0 so a long path shows its beginning rather than its tail.
    folderEdit_->setCursorPosition(0);
    // Ticked unless the file says "0".
    dailyReminderBox_->setChecked(settings::storedReminder() != QLatin1String("0"));
}

void SettingsDialog::onChangeFolder()
{
    // The chooser opens at the folder shown; an empty answer is a cancel and leaves the field as
    // it was.
    const QString folder = chooseFolder(this, QStringLiteral("请选择目录"), folderEdit_->text());
    if (folder.isEmpty())
        return;
    folderEdit_->setText(folder);
}

void SettingsDialog::onSave()
{
    try {
        // The default stays unstored, so it keeps following the data folder.
        const QString folder = folderEdit_->text();
        // Because this compares with defaultFolder, a user who picks the default folder by hand
        // also stores an empty value.
        settings::save(folder == settings::defaultFolder() ? QString() : folder, dailyReminderBox_->isChecked());
    } catch (const ini::WriteError& e) {
        // No message boxes in the backup tool: the dialog stays open and says what went wrong.
        errorLabel_->setText(QStringLiteral("设置未能保存：%1").arg(QString::fromUtf8(e.what())));
        errorLabel_->show();
        return;
    }
    // Removes a message left by an earlier failed try before the dialog closes.
    errorLabel_->clear();
    errorLabel_->hide();
    accept();
    // Emitted after accept has hidden the dialog, so listeners see it closed.
    Q_EMIT saved();
}

void SettingsDialog::onCancel()
{
    // Hides a leftover error so a dialog shown again starts without an old message.
    errorLabel_->hide();
    reject();
}

} // namespace backup
