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

    // 0-based index of the page shown, -1 when none is.
    int currentPage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the setting as the file says it, and the first page.
    void showStoredSetting();
    void onStartupToggled();
    QWidget* addPage(int index, const QString& html);
    QPushButton* addPageButton(int index, const char* name, const QString& caption);
    void showPage(int index);

    QWidget* pages_[5] = {};
    QPushButton* pageButtons_[5] = {}; // 开 始, 下一步 three times, 开始使用！
    QCheckBox* startupBox_ = nullptr;
};
