#pragma once

#include <QDialog>

class Store;

class QLabel;

// "汇总统计": how many books there are and the six totals over the records of every book.
class StatisticsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsDialog(Store* store, QWidget* parent = nullptr);

    // Reads the figures afresh; they do not change while the window is open.
    void readFigures();

    // The values as read, exact (the labels show them with two decimals): the book count, then
    // income total, received, receivable, expense total, paid, payable; empty where nothing counts.
    QStringList figures() const { return figures_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // 导 出: the count and the six totals as one row of a sheet.
    void onExport();

    Store* store_;
    QLabel* bookCount_ = nullptr;
    QLabel* totals_[6] = {};
    QStringList figures_;
};
