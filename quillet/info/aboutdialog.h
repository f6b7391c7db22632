#pragma once

#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;

// "关于Corvane软件": product name, version and the maker's pages, each opened in the user's browser.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;          // banner
    QLabel* bsSkinStdLabel1 = nullptr; // product name
    QGroupBox* bsSkinGroupBox1 = nullptr;
    QLabel* bsSkinStdLabel3 = nullptr;       // V1.6
    QPushButton* bsSkinLinkLabel1 = nullptr; // web site
    QPushButton* bsSkinLinkLabel2 = nullptr; // forum
    QPushButton* bsSkinButton1 = nullptr;    // donation
    QPushButton* noticesButton = nullptr;    // the components and their licences

    // The notices of the libraries and fonts the programs use, as the package ships them.
    static QString thirdPartyNotices();

    void bsSkinLinkLabel1Click();
    void bsSkinLinkLabel2Click();
    void bsSkinButton1Click();
    void showNotices();
};
