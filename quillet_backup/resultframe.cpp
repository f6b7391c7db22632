/*
 * Builds the end page: three panels that share one grid cell, of which showPanel keeps just one
 * visible, above a row with a back button and a close button. Each public show method fills its
 * panel's labels, makes that panel the visible one and asks MainWindow to bring this page forward.
 * The constructor leaves the error panel showing until one of them is called. Back returns to
 * MainWindow's start page and close closes the main window.
 */
#include "quillet_backup/resultframe.h"

#include "quillet_backup/mainwindow.h"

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
    // The dynamic property selects the application style sheet's QLabel[heading="true"] rule,
    // which colours every heading.
    label->setProperty("heading", true);
    QFont font = label->font();
    // Pixel size rather than point size, so the heading keeps the same height whatever the
    // screen's dots per inch.
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// An empty label for a value set later: selectable so the user can copy a file name, folder or
// reason, and wrapping so a long path does not widen the page.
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
    : QWidget(parent), main_(main), backupDonePanel_(new QWidget(this)), restoreDonePanel_(new QWidget(this)),
      errorPanel_(new QWidget(this))
{
    setObjectName(QStringLiteral("Fr_end1"));
    backupDonePanel_->setObjectName(QStringLiteral("pl_ok_beifen"));
    restoreDonePanel_->setObjectName(QStringLiteral("pl_ok_huifu"));
    errorPanel_->setObjectName(QStringLiteral("pl_end"));

    {
        auto* column = new QVBoxLayout(backupDonePanel_);
        column->addWidget(heading(QStringLiteral("备份成功完成"), backupDonePanel_));
        auto* form = new QFormLayout;
        // Caption before value in creation order too, so a screen reader reads them in pairs.
        auto* nameCaption = new QLabel(QStringLiteral("文件名称:"), backupDonePanel_);
        fileNameLabel_ = value("lb_filename", backupDonePanel_);
        auto* folderCaption = new QLabel(QStringLiteral("保存位置:"), backupDonePanel_);
        folderLabel_ = value("lb_folder", backupDonePanel_);
        // The buddies tie each caption to its value label, keeping the pairs linked for keyboard
        // and assistive use.
        nameCaption->setBuddy(fileNameLabel_);
        folderCaption->setBuddy(folderLabel_);
        form->addRow(nameCaption, fileNameLabel_);
        form->addRow(folderCaption, folderLabel_);
        column->addLayout(form);
        column->addStretch();
    }
    {
        auto* column = new QVBoxLayout(restoreDonePanel_);
        column->addWidget(heading(QStringLiteral("恢复成功"), restoreDonePanel_));
        column->addWidget(new QLabel(QStringLiteral("数据已经成功从您所选的文件中恢复"), restoreDonePanel_));
        safetyLabel_ = value("lb_safety", restoreDonePanel_);
        column->addWidget(safetyLabel_);
        column->addStretch();
    }
    {
        auto* column = new QVBoxLayout(errorPanel_);
        column->addWidget(heading(QStringLiteral("操作遇到错误终止"), errorPanel_));
        column->addWidget(new QLabel(QStringLiteral("·请检查您的备份文件夹位置是否正确"), errorPanel_));
        column->addWidget(new QLabel(QStringLiteral("·或者备份文件是否存在"), errorPanel_));
        column->addWidget(new QLabel(QStringLiteral("·您可以尝试重新运行备份工具"), errorPanel_));
        reasonLabel_ = value("lb_reason", errorPanel_);
        // The property selects the style sheet's grey QLabel[reason="true"] rule, setting the
        // technical reason apart from the hints above it.
        reasonLabel_->setProperty("reason", true);
        column->addWidget(reasonLabel_);
        column->addStretch();
    }

    backButton_ = pictureButton("bt_fanhui", QStringLiteral("返 回"), this);
    closeButton_ = pictureButton("bt_guanbi", QStringLiteral("关 闭"), this);

    auto* column = new QVBoxLayout(this);
    auto* panels = new QGridLayout;
    // All three panels sit in cell (0, 0), so they overlap and whichever one showPanel leaves
    // visible fills the area.
    for (QWidget* panel : {backupDonePanel_, restoreDonePanel_, errorPanel_})
        panels->addWidget(panel, 0, 0);
    // Stretch factor 1 gives the panels all spare height, which keeps the button row at the
    // bottom.
    column->addLayout(panels, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backButton_);
    buttons->addWidget(closeButton_);
    column->addLayout(buttons);
    // Starting on the error panel means one panel is visible before any show method runs.
    showPanel(errorPanel_);

    connect(backButton_, &QPushButton::clicked, this, [this] { main_.showWelcome(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { main_.close(); });
}

// Shows the given panel and hides the other two; a pointer that is none of the three hides all of
// them.
void ResultFrame::showPanel(QWidget* panel)
{
    for (QWidget* p : {backupDonePanel_, restoreDonePanel_, errorPanel_})
        p->setVisible(p == panel);
}

void ResultFrame::showBackupDone(const QString& fileName, const QString& folder)
{
    fileNameLabel_->setText(fileName);
    folderLabel_->setText(folder);
    showPanel(backupDonePanel_);
    main_.showPage(this);
}

void ResultFrame::showRestoreDone(const QString& safetyArchive)
{
    // Where the replaced data went, so a mistaken restore can be undone.
    safetyLabel_->setText(safetyArchive.isEmpty()
                              ? QString()
                              : QStringLiteral("恢复前的数据已备份为“%1”，需要时可从备份恢复。").arg(safetyArchive));
    showPanel(restoreDonePanel_);
    main_.showPage(this);
}

void ResultFrame::showInterruptedRestoreFinished()
{
    // Reuses showRestoreDone with an empty archive, which blanks the label and brings the page
    // forward, then puts the interrupted-restore notice into that same label.
    showRestoreDone(QString());
    safetyLabel_->setText(QStringLiteral("上次被中断的恢复已经完成。"));
}

void ResultFrame::showError(const QString& reason)
{
    reasonLabel_->setText(reason);
    showPanel(errorPanel_);
    main_.showPage(this);
}

} // namespace backup
