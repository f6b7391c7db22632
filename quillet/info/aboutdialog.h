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

    // The notices of the libraries and fonts the programs use, as the package ships them.
    static QString thirdPartyNotices();

private:
    void openHomePage();
    void openForum();
    void openDonationPage();
    void showNotices();

    QLabel* logo_ = nullptr; // on the banner
    QLabel* productName_ = nullptr;
    QGroupBox* versionGroup_ = nullptr;
    QLabel* versionLabel_ = nullptr; // V1.6
    QPushButton* homeLink_ = nullptr;
    QPushButton* forumLink_ = nullptr;
    QPushButton* donateButton_ = nullptr;
    QPushButton* noticesButton_ = nullptr; // the components and their licences
};
