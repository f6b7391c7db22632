#pragma once

#include "quillet/core/periodreport.h"
#include "quillet/ledgers/figuresframe.h"

#include <QDate>

#include <functional>

class FigureTable;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QTableView;

// 收支报表: income, expense, net, received and paid per month of a year (or per year), as a
// table and as a chart, with the ten largest counterparties and summaries of that time.
class PeriodReportFrame : public FiguresFrame {
    Q_OBJECT
public:
    PeriodReportFrame(Context context, QWidget* parent = nullptr);

    // The year chosen when the frame is first shown; tests replace it.
    static inline std::function<QDate()> today = [] { return QDate::currentDate(); };

    FigureTable* periodTable() const { return periods_; }
    FigureTable* counterpartyTable() const { return counterparties_; }
    FigureTable* summaryTable() const { return summaries_; }
    QChart* chart() const;

    void reload() override;
    static QStringList printFields();

    // The amount axis: from low to high in `ticks` round steps.
    struct Scale {
        qreal low = 0;
        qreal high = 0;
        int ticks = 0;
    };
    static Scale niceScale(qreal low, qreal high);

private:
    void onPrint();
    void onExport(); // the table of months (or years) with its total row
    void fillYears();
    void fill();
    void drawChart();
    void fitPeriodLabels();
    void fitGrids();
    std::optional<int> chosenYear() const;

    FigureTable* periods_ = nullptr;
    FigureTable* counterparties_ = nullptr;
    FigureTable* summaries_ = nullptr;
    periodreport::Report report_;
    bool filling_ = false;
    QComboBox* year_ = nullptr; // each year with records, then 全部年份
    QChartView* chartView_ = nullptr;
    QTableView* periodGrid_ = nullptr;
    QTableView* counterpartyGrid_ = nullptr;
    QTableView* summaryGrid_ = nullptr;
    QLabel* periodNote_ = nullptr; // says by which day received and paid money is placed
};
