#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Store;
class MainWindow;

// "设置软件密码": switches the start-up password on with a first password, changes it (asking
// for the old one) or switches it off.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(Store* store, MainWindow* main, QWidget* parent = nullptr);

    QCheckBox* bsSkinCheckRadioBox1 = nullptr;
    QGroupBox* bsSkinGroupBox1 = nullptr;
    QWidget* bsSkinPanel2 = nullptr; // old password
    QWidget* bsSkinPanel1 = nullptr; // new password, twice
    QLineEdit* bsSkinEdit1 = nullptr;
    QLineEdit* bsSkinEdit4 = nullptr;
    QLineEdit* bsSkinEdit2 = nullptr;
    QPushButton* bsSkinButton1 = nullptr; // set
    QPushButton* bsSkinButton3 = nullptr; // change
    QPushButton* bsSkinButton2 = nullptr; // cancel

    void FormShow();
    void FormClose();
    void bsSkinCheckRadioBox1Click();
    void bsSkinButton1Click();
    void bsSkinButton2Click();
    void bsSkinButton3Click();
    // True when the key is a blank, which no password input takes.
    bool bsSkinEdit1KeyPress(QKeyEvent* event);
    bool bsSkinEdit2KeyPress(QKeyEvent* event);
    bool bsSkinEdit4KeyPress(QKeyEvent* event);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* passwordInput(QWidget* parent, const char* name, QLabel* label);
    void showPanels(bool oldPanel);
    void useConfirmButton(QPushButton* button);
    // The steps of a save once the old password, if any, is known to be right.
    void savePassword();
    void switchOff();
    Store* store_;
    MainWindow* main_;
};
