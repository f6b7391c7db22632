#pragma once

#include <QDialog>

// "切换账本": an empty window until its own work is built.
class Tqiehuan : public QDialog {
    Q_OBJECT
public:
    explicit Tqiehuan(QWidget* parent = nullptr);

    // The current book's name, shown in the banner; set by the ledger before showing.
    void setBannerText(const QString& text) { bannerText_ = text; }
    QString bannerText() const { return bannerText_; }

private:
    QString bannerText_;
};
