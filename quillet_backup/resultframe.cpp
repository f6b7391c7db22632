#include "quillet_backup/resultframe.h"

#include "quillet_backup/mainwindow.h"
#include "quillet_backup/welcomeframe.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace backup {
namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("heading", true);
    QFont font = label->font();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* value(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QPushButton* pictureButton(const char* name, const QString& words, QWidget* parent)
{
    auto* button = new QPushButton(words, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(words);
    button->setMinimumSize(96, 32);
    return button;
}

} // namespace

ResultFrame::ResultFrame(MainWindow& main, QWidget* parent)
    : QWidget(parent), pl_ok_beifen(new QWidget(this)), pl_ok_huifu(new QWidget(this)), pl_end(new QWidget(this)),
      main_(main)
{
    setObjectName(QStringLiteral("Fr_end1"));
    pl_ok_beifen->setObjectName(QStringLiteral("pl_ok_beifen"));
    pl_ok_huifu->setObjectName(QStringLiteral("pl_ok_huifu"));
    pl_end->setObjectName(QStringLiteral("pl_end"));

    {
        auto* column = new QVBoxLayout(pl_ok_beifen);
        column->addWidget(heading(QStringLiteral("备份成功完成"), pl_ok_beifen));
        auto* form = new QFormLayout;
        // Caption before value in creation order too, so a screen reader reads them in pairs.
        auto* nameCaption = new QLabel(QStringLiteral("文件名称:"), pl_ok_beifen);
        lb_filename = value("lb_filename", pl_ok_beifen);
        auto* folderCaption = new QLabel(QStringLiteral("保存位置:"), pl_ok_beifen);
        lb_folder = value("lb_folder", pl_ok_beifen);
        nameCaption->setBuddy(lb_filename);
        folderCaption->setBuddy(lb_folder);
        form->addRow(nameCaption, lb_filename);
        form->addRow(folderCaption, lb_folder);
        column->addLayout(form);
        column->addStretch();
    }
    {
        auto* column = new QVBoxLayout(pl_ok_huifu);
        column->addWidget(heading(QStringLiteral("恢复成功"), pl_ok_huifu));
        column->addWidget(new QLabel(QStringLiteral("数据已经成功从您所选的文件中恢复"), pl_ok_huifu));
        lb_safety = value("lb_safety", pl_ok_huifu);
        column->addWidget(lb_safety);
        column->addStretch();
    }
    {
        auto* column = new QVBoxLayout(pl_end);
        column->addWidget(heading(QStringLiteral("操作遇到错误终止"), pl_end));
        column->addWidget(new QLabel(QStringLiteral("·请检查您的备份文件夹位置是否正确"), pl_end));
        column->addWidget(new QLabel(QStringLiteral("·或者备份文件是否存在"), pl_end));
        column->addWidget(new QLabel(QStringLiteral("·您可以尝试重新运行备份工具"), pl_end));
        lb_reason = value("lb_reason", pl_end);
        lb_reason->setProperty("reason", true);
        column->addWidget(lb_reason);
        column->addStretch();
    }

    bt_fanhui = pictureButton("bt_fanhui", QStringLiteral("返 回"), this);
    bt_guanbi = pictureButton("bt_guanbi", QStringLiteral("关 闭"), this);

    auto* column = new QVBoxLayout(this);
    auto* panels = new QGridLayout;
    for (QWidget* panel : {pl_ok_beifen, pl_ok_huifu, pl_end})
        panels->addWidget(panel, 0, 0);
    column->addLayout(panels, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt_fanhui);
    buttons->addWidget(bt_guanbi);
    column->addLayout(buttons);
    showPanel(pl_end);

    connect(bt_fanhui, &QPushButton::clicked, this, &ResultFrame::bt_fanhuiClick);
    connect(bt_guanbi, &QPushButton::clicked, this, &ResultFrame::bt_guanbiClick);
}

void ResultFrame::showPanel(QWidget* panel)
{
    for (QWidget* p : {pl_ok_beifen, pl_ok_huifu, pl_end})
        p->setVisible(p == panel);
}

void ResultFrame::showBackupDone(const QString& fileName, const QString& folder)
{
    lb_filename->setText(fileName);
    lb_folder->setText(folder);
    showPanel(pl_ok_beifen);
    main_.showPage(this);
}

void ResultFrame::showRestoreDone(const QString& safetyArchive)
{
    // Where the replaced data went, so a mistaken restore can be undone.
    lb_safety->setText(safetyArchive.isEmpty()
                           ? QString()
                           : QStringLiteral("恢复前的数据已备份为“%1”，需要时可从备份恢复。").arg(safetyArchive));
    showPanel(pl_ok_huifu);
    main_.showPage(this);
}

void ResultFrame::showError(const QString& reason)
{
    lb_reason->setText(reason);
    showPanel(pl_end);
    main_.showPage(this);
}

void ResultFrame::bt_fanhuiClick()
{
    main_.showPage(main_.Fr_wel1);
}

void ResultFrame::bt_guanbiClick()
{
    main_.close();
}

} // namespace backup
