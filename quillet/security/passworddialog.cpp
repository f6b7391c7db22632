/*
 * Lets the user switch the program password on or off, set a new password, or change one already
 * in force. Each show that the program requests reloads the stored state. The check box follows
 * the store's switch. Whether a password is in force chooses one of two overlapping confirm
 * buttons and decides whether the old-password panel shows. Confirming with the box cleared
 * switches the password off. Otherwise the change path first checks the old password, and both
 * paths then need two matching, non-empty entries. A key filter and a validator both keep blanks
 * out of every input.
 */
#include "quillet/security/passworddialog.h"

#include "platform/names.h"
#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/store.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Each input holds at most ten characters; longer typed or pasted text is cut at the limit.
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
    // Every button has the same fixed 75 by 27 size at an absolute position.
    b->setGeometry(x, y, 75, 27);
    b->setAutoDefault(false);
    return b;
}

} // namespace

PasswordDialog::PasswordDialog(Store* store, QWidget* parent) : QDialog(parent), store_(store)
{
    setObjectName(QStringLiteral("set_mima"));
    setWindowTitle(QStringLiteral("设置软件密码"));
    // The frame gets a title and a close button only, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(345, 234);

    switchBox_ = new QCheckBox(QStringLiteral("启用登陆及锁定密码"), this);
    switchBox_->setObjectName(QStringLiteral("bsSkinCheckRadioBox1"));
    switchBox_->setAccessibleName(switchBox_->text());
    switchBox_->setGeometry(20, 12, 300, 24);
    // The box's state, however it changed (click, Space, a screen reader's toggle), not the click.
    onSignal(switchBox_, &QCheckBox::toggled, this, &PasswordDialog::onSwitchToggled);

    passwordGroup_ = new QGroupBox(QStringLiteral("设置密码"), this);
    passwordGroup_->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    passwordGroup_->setGeometry(14, 42, 317, 136);

    // The old-password panel sits at the top of the group; showPanels hides it when no password is
    // in force.
    oldPanel_ = new QWidget(passwordGroup_);
    oldPanel_->setObjectName(QStringLiteral("bsSkinPanel2"));
    oldPanel_->setGeometry(4, 22, 309, 34);
    QLabel* oldLabel = addLabel(oldPanel_, "bsSkinStdLabel3", QStringLiteral("请先输入旧密码:"), 8, 8);
    oldLabel->setStyleSheet(QStringLiteral("color: red;"));
    oldEdit_ = passwordInput(oldPanel_, "bsSkinEdit1", oldLabel);
    oldEdit_->setGeometry(126, 4, 150, 24);

    newPanel_ = new QWidget(passwordGroup_);
    newPanel_->setObjectName(QStringLiteral("bsSkinPanel1"));
    newPanel_->resize(309, 72);
    QLabel* newLabel = addLabel(newPanel_, "bsSkinStdLabel1", QStringLiteral("请输入密码:"), 8, 8);
    newEdit_ = passwordInput(newPanel_, "bsSkinEdit4", newLabel);
    newEdit_->setGeometry(126, 4, 150, 24);
    QLabel* againLabel = addLabel(newPanel_, "bsSkinStdLabel2", QStringLiteral("再输入一遍:"), 8, 42);
    repeatEdit_ = passwordInput(newPanel_, "bsSkinEdit2", againLabel);
    repeatEdit_->setGeometry(126, 38, 150, 24);
    // The dialog starts in the set state: no old panel, and the new panel at the top.
    showPanels(false);

    // Both confirm buttons occupy nearly the same spot. useConfirmButton shows only one of them,
    // so setting and changing each keep their own handler.
    setButton_ = addButton(this, "bsSkinButton1", QStringLiteral("确  定"), 160, 192);
    changeButton_ = addButton(this, "bsSkinButton3", QStringLiteral("确  定"), 160, 196);
    cancelButton_ = addButton(this, "bsSkinButton2", QStringLiteral("取  消"), 250, 192);
    onSignal(setButton_, &QPushButton::clicked, this, &PasswordDialog::onSetClicked);
    onSignal(changeButton_, &QPushButton::clicked, this, &PasswordDialog::onChangeClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    useConfirmButton(setButton_);

    // Tab order runs box, old, new, repeat, then the buttons. Hidden widgets cannot take focus, so
    // Tab skips them.
    QWidget* order[] = {switchBox_, oldEdit_, newEdit_, repeatEdit_, setButton_, changeButton_, cancelButton_};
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
    // The dialog's eventFilter drops a typed blank before the input receives it.
    e->installEventFilter(this);
    label->setBuddy(e);
    // The label's text doubles as the input's accessible name.
    e->setAccessibleName(label->text());
    return e;
}

void PasswordDialog::showPanels(bool oldPanel)
{
    oldPanel_->setVisible(oldPanel);
    // Without the old password the new one moves up into its place.
    newPanel_->move(4, oldPanel ? 58 : 22);
    newPanel_->setVisible(true);
}

void PasswordDialog::useConfirmButton(QPushButton* button)
{
    // Passing changeButton_ hides setButton_, and passing setButton_ hides changeButton_.
    QPushButton* other = button == setButton_ ? changeButton_ : setButton_;
    other->setVisible(false);
    button->setVisible(true);
    // Enter presses the visible one.
    button->setDefault(true);
}

void PasswordDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Only shows the program asks for reload the state. A spontaneous show from the window
        // system, such as a restore after minimizing, keeps what the user has typed.
        if (!event->spontaneous())
            showStoredState();
        QDialog::showEvent(event);
    });
}

void PasswordDialog::showStoredState()
{
    // Typed text is cleared so a reopened dialog never carries an earlier entry.
    oldEdit_->clear();
    repeatEdit_->clear();
    newEdit_->clear();

    // A damaged switch, neither on nor off, leaves the box as it was.
    if (store_->passwordIsOn()) {
        switchBox_->setChecked(true);
        passwordGroup_->setVisible(true);
    } else if (store_->passwordIsOff()) {
        switchBox_->setChecked(false);
        passwordGroup_->setVisible(false);
    }
    // The button and the old panel follow whether a password is in force, not the box. With a
    // password in force, the change button and the old-password panel show.
    const bool inForce = store_->passwordInForce();
    useConfirmButton(inForce ? changeButton_ : setButton_);
    showPanels(inForce);
    switchBox_->setFocus();
}

void PasswordDialog::onSwitchToggled()
{
    // When the box is cleared the whole group hides, so confirming can only switch the password
    // off.
    passwordGroup_->setVisible(switchBox_->isChecked());
}

void PasswordDialog::onSetClicked()
{
    if (switchBox_->isChecked())
        savePassword();
    else
        switchOff();
}

void PasswordDialog::onChangeClicked()
{
    // Clearing the box needs no old password: confirming switches the password off at once.
    if (!switchBox_->isChecked()) {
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
    // A wrong old password leaves the dialog open with the typed text still in place.
    if (!store_->verifyPassword(oldEdit_->text())) {
        messages::information(QStringLiteral("旧密码输入错误，请您重试。"));
        return;
    }
    savePassword();
}

void PasswordDialog::savePassword()
{
    const QString typed = newEdit_->text();
    // Checks run in order: empty new, empty repeat, then mismatch. So "abc" followed by an empty
    // repeat asks for the repeat before any comparison.
    if (typed.isEmpty()) {
        messages::information(QStringLiteral("请填写密码"));
        return;
    }
    if (repeatEdit_->text().isEmpty()) {
        messages::information(QStringLiteral("请再次输入密码"));
        return;
    }
    if (typed != repeatEdit_->text()) {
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

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    return guarded([&] {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // No password input takes a blank.
            const bool input = watched == oldEdit_ || watched == newEdit_ || watched == repeatEdit_;
            // The check uses the key's text, so a blank is caught whatever key produced it. Pasted
            // text sends no key press, and the validator covers it instead.
            if (input && key->text() == QLatin1String(" "))
                return true;
        }
        return QDialog::eventFilter(watched, event);
    });
}
