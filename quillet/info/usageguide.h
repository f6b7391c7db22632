#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// "使用指南": five pages on top of each other, one visible, walked through by a button on each.
// Page 1 holds the switch that makes the guide open at start (iset.ini, pro_set/run).
class UsageGuide : public QDialog {
    Q_OBJECT
public:
    explicit UsageGuide(QWidget* parent = nullptr);

    static inline const QString kSettingsFile = QStringLiteral("iset.ini");

    QWidget* pages[5] = {};
    QCheckBox* bsSkinCheckRadioBox1 = nullptr;
    QPushButton* bsSkinLinkImage7 = nullptr;  // page 1: 开 始
    QPushButton* bsSkinLinkImage8 = nullptr;  // page 2: 下一步
    QPushButton* bsSkinLinkImage9 = nullptr;  // page 3: 下一步
    QPushButton* bsSkinLinkImage10 = nullptr; // page 4: 下一步
    QPushButton* bsSkinLinkImage6 = nullptr;  // page 5: 开始使用！

    // 0-based index of the page shown, -1 when none is.
    int currentPage() const;

    void FormShow();
    void bsSkinLinkImage7Click();
    void bsSkinLinkImage8Click();
    void bsSkinLinkImage9Click();
    void bsSkinLinkImage10Click();
    void bsSkinLinkImage6Click();
    void bsSkinCheckRadioBox1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* addPage(int index, const QString& html);
    QPushButton* addPageButton(int index, const char* name, const QString& caption);
    void showPage(int index);
};
