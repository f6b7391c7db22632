#pragma once

#include "quillet/core/periodreport.h"

#include <QDate>
#include <QFrame>

#include <functional>

class FigureTable;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class TDataModule2;

// 收支报表: income, expense, net, received and paid per month of a year (or per year), as a
// table and as a chart, with the ten largest counterparties and summaries of that time.
class PeriodReportFrame : public QFrame {
    Q_OBJECT
public:
    struct Context {
        TDataModule2* store = nullptr;
        std::function<QString()> currentBookId;
        std::function<QString()> currentBookName;
        std::function<void()> showHelp;
    };
    PeriodReportFrame(Context context, QWidget* parent = nullptr);

    // The year chosen when the frame is first shown; tests replace it.
    static inline std::function<QDate()> today = [] { return QDate::currentDate(); };

    QComboBox* year = nullptr; // each year with records, then 全部年份
    QCheckBox* allBooks = nullptr;
    QChartView* chartView = nullptr;
    QTableView* periodGrid = nullptr;
    QTableView* counterpartyGrid = nullptr;
    QTableView* summaryGrid = nullptr;
    QLabel* scopeLine = nullptr;
    FigureTable* periodTable() const { return periods_; }
    FigureTable* counterpartyTable() const { return counterparties_; }
    FigureTable* summaryTable() const { return summaries_; }
    QChart* chart() const;

    void reload();
    void printClick();
    static QStringList printFields();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillYears();
    void fill();
    void drawChart();
    receivables::Scope scope() const;
    std::optional<int> chosenYear() const;

    Context context_;
    FigureTable* periods_ = nullptr;
    FigureTable* counterparties_ = nullptr;
    FigureTable* summaries_ = nullptr;
    periodreport::Report report_;
    bool stale_ = true;
    bool filling_ = false;
};
