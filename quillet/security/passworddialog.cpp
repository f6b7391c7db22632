#include "quillet/security/passworddialog.h"

#include "platform/names.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/welcomeframe.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

constexpr int kPasswordMax = 10;

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The caption is spaced out for the eye; a screen reader gets the word.
    b->setAccessibleName(caption.simplified().remove(QLatin1Char(' ')));
    b->setGeometry(x, y, 75, 27);
    b->setAutoDefault(false);
    return b;
}

} // namespace

PasswordDialog::PasswordDialog(Store* store, MainWindow* main, QWidget* parent)
    : QDialog(parent), store_(store), main_(main)
{
    setObjectName(QStringLiteral("set_mima"));
    setWindowTitle(QStringLiteral("设置软件密码"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(345, 234);

    bsSkinCheckRadioBox1 = new QCheckBox(QStringLiteral("启用登陆及锁定密码"), this);
    bsSkinCheckRadioBox1->setObjectName(QStringLiteral("bsSkinCheckRadioBox1"));
    bsSkinCheckRadioBox1->setAccessibleName(bsSkinCheckRadioBox1->text());
    bsSkinCheckRadioBox1->setGeometry(20, 12, 300, 24);
    // The box's state, however it changed (click, Space, a screen reader's toggle), not the click.
    onSignal(bsSkinCheckRadioBox1, &QCheckBox::toggled, this, &PasswordDialog::bsSkinCheckRadioBox1Click);

    bsSkinGroupBox1 = new QGroupBox(QStringLiteral("设置密码"), this);
    bsSkinGroupBox1->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    bsSkinGroupBox1->setGeometry(14, 42, 317, 136);

    bsSkinPanel2 = new QWidget(bsSkinGroupBox1);
    bsSkinPanel2->setObjectName(QStringLiteral("bsSkinPanel2"));
    bsSkinPanel2->setGeometry(4, 22, 309, 34);
    QLabel* oldLabel = addLabel(bsSkinPanel2, "bsSkinStdLabel3", QStringLiteral("请先输入旧密码:"), 8, 8);
    oldLabel->setStyleSheet(QStringLiteral("color: red;"));
    bsSkinEdit1 = passwordInput(bsSkinPanel2, "bsSkinEdit1", oldLabel);
    bsSkinEdit1->setGeometry(126, 4, 150, 24);

    bsSkinPanel1 = new QWidget(bsSkinGroupBox1);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    bsSkinPanel1->resize(309, 72);
    QLabel* newLabel = addLabel(bsSkinPanel1, "bsSkinStdLabel1", QStringLiteral("请输入密码:"), 8, 8);
    bsSkinEdit4 = passwordInput(bsSkinPanel1, "bsSkinEdit4", newLabel);
    bsSkinEdit4->setGeometry(126, 4, 150, 24);
    QLabel* againLabel = addLabel(bsSkinPanel1, "bsSkinStdLabel2", QStringLiteral("再输入一遍:"), 8, 42);
    bsSkinEdit2 = passwordInput(bsSkinPanel1, "bsSkinEdit2", againLabel);
    bsSkinEdit2->setGeometry(126, 38, 150, 24);
    showPanels(false);

    bsSkinButton1 = addButton(this, "bsSkinButton1", QStringLiteral("确  定"), 160, 192);
    bsSkinButton3 = addButton(this, "bsSkinButton3", QStringLiteral("确  定"), 160, 196);
    bsSkinButton2 = addButton(this, "bsSkinButton2", QStringLiteral("取  消"), 250, 192);
    onSignal(bsSkinButton1, &QPushButton::clicked, this, &PasswordDialog::bsSkinButton1Click);
    onSignal(bsSkinButton3, &QPushButton::clicked, this, &PasswordDialog::bsSkinButton3Click);
    onSignal(bsSkinButton2, &QPushButton::clicked, this, &PasswordDialog::bsSkinButton2Click);
    useConfirmButton(bsSkinButton1);

    QWidget* order[] = {bsSkinCheckRadioBox1, bsSkinEdit1,   bsSkinEdit4,  bsSkinEdit2,
                        bsSkinButton1,        bsSkinButton3, bsSkinButton2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QLineEdit* PasswordDialog::passwordInput(QWidget* parent, const char* name, QLabel* label)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(kPasswordMax);
    e->setEchoMode(QLineEdit::Password);
    // Pasted text obeys the same rule as typed keys: no blanks.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ]*")), e));
    e->installEventFilter(this);
    label->setBuddy(e);
    e->setAccessibleName(label->text());
    return e;
}

void PasswordDialog::showPanels(bool oldPanel)
{
    bsSkinPanel2->setVisible(oldPanel);
    // Without the old password the new one moves up into its place.
    bsSkinPanel1->move(4, oldPanel ? 58 : 22);
    bsSkinPanel1->setVisible(true);
}

void PasswordDialog::useConfirmButton(QPushButton* button)
{
    QPushButton* other = button == bsSkinButton1 ? bsSkinButton3 : bsSkinButton1;
    other->setVisible(false);
    button->setVisible(true);
    // Enter presses the visible one.
    button->setDefault(true);
}

void PasswordDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            FormShow();
        QDialog::showEvent(event);
    });
}

void PasswordDialog::FormShow()
{
    bsSkinEdit1->clear();
    bsSkinEdit2->clear();
    bsSkinEdit4->clear();

    // A damaged switch, neither on nor off, leaves the box as it was.
    if (store_->passwordIsOn()) {
        bsSkinCheckRadioBox1->setChecked(true);
        bsSkinGroupBox1->setVisible(true);
    } else if (store_->passwordIsOff()) {
        bsSkinCheckRadioBox1->setChecked(false);
        bsSkinGroupBox1->setVisible(false);
    }
    const bool inForce = store_->passwordInForce();
    useConfirmButton(inForce ? bsSkinButton3 : bsSkinButton1);
    showPanels(inForce);
    bsSkinCheckRadioBox1->setFocus();
}

void PasswordDialog::bsSkinCheckRadioBox1Click()
{
    bsSkinGroupBox1->setVisible(bsSkinCheckRadioBox1->isChecked());
}

void PasswordDialog::bsSkinButton1Click()
{
    if (bsSkinCheckRadioBox1->isChecked())
        savePassword();
    else
        switchOff();
}

void PasswordDialog::bsSkinButton3Click()
{
    if (!bsSkinCheckRadioBox1->isChecked()) {
        switchOff();
        return;
    }
    // An old password no one can check (a damaged row) is no typing mistake: say so and how to
    // start afresh.
    if (!store_->passwordCheckable()) {
        messages::information(QStringLiteral("数据文件 %1 中的旧密码记录已损坏，或不是本程序设置的密码，无法核对。\n"
                                             "请取消勾选“启用登陆及锁定密码”并确定，关闭密码后再重新设置。")
                                  .arg(names::kDetailFile));
        return;
    }
    if (!store_->verifyPassword(bsSkinEdit1->text())) {
        messages::information(QStringLiteral("旧密码输入错误，请您重试。"));
        return;
    }
    savePassword();
}

void PasswordDialog::bsSkinButton2Click()
{
    reject();
}

void PasswordDialog::savePassword()
{
    const QString typed = bsSkinEdit4->text();
    if (typed.isEmpty()) {
        messages::information(QStringLiteral("请填写密码"));
        return;
    }
    if (bsSkinEdit2->text().isEmpty()) {
        messages::information(QStringLiteral("请再次输入密码"));
        return;
    }
    if (typed != bsSkinEdit2->text()) {
        messages::information(QStringLiteral("您两次输入的密码不正确"));
        return;
    }
    requireDone(store_->setPassword(typed));
    messages::information(QStringLiteral("密码已经设置"));
    accept();
}

void PasswordDialog::switchOff()
{
    requireDone(store_->switchPasswordOff());
    messages::information(QStringLiteral("已经关闭了软件登录密码"));
    accept();
}

void PasswordDialog::done(int result)
{
    guarded([&] {
        QDialog::done(result);
        FormClose();
    });
}

void PasswordDialog::FormClose()
{
    main_->applyLockRule();
    main_->showFrame(main_->Fr_wel1);
}

bool PasswordDialog::bsSkinEdit1KeyPress(QKeyEvent* event)
{
    return event->text() == QLatin1String(" ");
}

bool PasswordDialog::bsSkinEdit2KeyPress(QKeyEvent* event)
{
    return event->text() == QLatin1String(" ");
}

bool PasswordDialog::bsSkinEdit4KeyPress(QKeyEvent* event)
{
    return event->text() == QLatin1String(" ");
}

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((watched == bsSkinEdit1 && bsSkinEdit1KeyPress(key)) ||
                (watched == bsSkinEdit2 && bsSkinEdit2KeyPress(key)) ||
                (watched == bsSkinEdit4 && bsSkinEdit4KeyPress(key)))
                return true;
        }
        return QDialog::eventFilter(watched, event);
    });
}
