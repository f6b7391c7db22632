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
    bsSkinEdit1 = new QLineEdit(this);
    bsSkinEdit1->setObjectName(QStringLiteral("bsSkinEdit1"));
    bsSkinEdit1->setReadOnly(true);
    bsSkinEdit1->setAccessibleName(QStringLiteral("备份位置:"));
    folderLabel->setBuddy(bsSkinEdit1);
    bsSkinSpeedButton1 = new QToolButton(this);
    bsSkinSpeedButton1->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    bsSkinSpeedButton1->setText(QStringLiteral("更改"));
    bsSkinSpeedButton1->setAccessibleName(QStringLiteral("更改"));
    bsSkinSpeedButton1->setFocusPolicy(Qt::StrongFocus);

    auto* reminderLabel = new QLabel(QStringLiteral("备份提醒："), this);
    bsSkinCheckRadioBox1 = new QCheckBox(QStringLiteral("每天软件第一次运行时"), this);
    bsSkinCheckRadioBox1->setObjectName(QStringLiteral("bsSkinCheckRadioBox1"));
    bsSkinCheckRadioBox1->setAccessibleName(QStringLiteral("备份提醒：每天软件第一次运行时"));
    reminderLabel->setBuddy(bsSkinCheckRadioBox1);

    lb_error = new QLabel(this);
    lb_error->setObjectName(QStringLiteral("lb_error"));
    lb_error->setWordWrap(true);
    lb_error->setStyleSheet(QStringLiteral("color: red;"));
    lb_error->hide();

    bsSkinButton1 = new QPushButton(QStringLiteral("确  定"), this);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton1->setAccessibleName(QStringLiteral("确定"));
    bsSkinButton1->setDefault(true);
    bsSkinButton2 = new QPushButton(QStringLiteral("取  消"), this);
    bsSkinButton2->setObjectName(QStringLiteral("bsSkinButton2"));
    bsSkinButton2->setAccessibleName(QStringLiteral("取消"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(bsSkinEdit1, 0, 1);
    grid->addWidget(bsSkinSpeedButton1, 0, 2);
    grid->addWidget(reminderLabel, 1, 0);
    grid->addWidget(bsSkinCheckRadioBox1, 1, 1, 1, 2);
    grid->addWidget(lb_error, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bsSkinButton1);
    buttons->addWidget(bsSkinButton2);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    resize(382, 205);

    setTabOrder(bsSkinEdit1, bsSkinSpeedButton1);
    setTabOrder(bsSkinSpeedButton1, bsSkinCheckRadioBox1);
    setTabOrder(bsSkinCheckRadioBox1, bsSkinButton1);
    setTabOrder(bsSkinButton1, bsSkinButton2);

    connect(bsSkinSpeedButton1, &QToolButton::clicked, this, &SettingsDialog::bsSkinSpeedButton1Click);
    connect(bsSkinButton1, &QPushButton::clicked, this, &SettingsDialog::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &SettingsDialog::bsSkinButton2Click);
    FormCreate();
}

void SettingsDialog::FormCreate()
{
    // The folder backups go to: with none stored, the default one the start page shows too.
    bsSkinEdit1->setText(settings::effectiveFolder(settings::storedFolder()));
    bsSkinEdit1->setCursorPosition(0);
    // Ticked unless the file says "0".
    bsSkinCheckRadioBox1->setChecked(settings::storedReminder() != QLatin1String("0"));
}

void SettingsDialog::bsSkinSpeedButton1Click()
{
    const QString folder = chooseFolder(this, QStringLiteral("请选择目录"), bsSkinEdit1->text());
    if (folder.isEmpty())
        return;
    bsSkinEdit1->setText(folder);
}

void SettingsDialog::bsSkinButton1Click()
{
    try {
        // The default stays unstored, so it keeps following the data folder.
        const QString folder = bsSkinEdit1->text();
        settings::save(folder == settings::defaultFolder() ? QString() : folder, bsSkinCheckRadioBox1->isChecked());
    } catch (const ini::WriteError& e) {
        // No message boxes in the backup tool: the dialog stays open and says what went wrong.
        lb_error->setText(QStringLiteral("设置未能保存：%1").arg(QString::fromUtf8(e.what())));
        lb_error->show();
        return;
    }
    lb_error->clear();
    lb_error->hide();
    accept();
    Q_EMIT saved();
}

void SettingsDialog::bsSkinButton2Click()
{
    lb_error->hide();
    reject();
}

} // namespace backup
