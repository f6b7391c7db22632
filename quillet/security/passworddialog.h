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

// "设置软件密码": switches the start-up password on with a first password, changes it (asking
// for the old one) or switches it off.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // Whoever opens it connects finished: the lock follows the password as closing left it.
    explicit PasswordDialog(Store* store, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStoredState();
    void onSwitchToggled();
    void onSetClicked();
    void onChangeClicked();

    QLineEdit* passwordInput(QWidget* parent, const char* name, QLabel* label);
    void showPanels(bool oldPanel);
    void useConfirmButton(QPushButton* button);
    // The steps of a save once the old password, if any, is known to be right.
    void savePassword();
    void switchOff();

    Store* store_;

    QCheckBox* switchBox_ = nullptr;
    QGroupBox* passwordGroup_ = nullptr;
    QWidget* oldPanel_ = nullptr; // the old password
    QWidget* newPanel_ = nullptr; // the new password, twice
    QLineEdit* oldEdit_ = nullptr;
    QLineEdit* newEdit_ = nullptr;
    QLineEdit* repeatEdit_ = nullptr;
    QPushButton* setButton_ = nullptr;    // a first password, or switching off
    QPushButton* changeButton_ = nullptr; // with the old password asked
    QPushButton* cancelButton_ = nullptr;
};
