#pragma once

#include "quillet/core/records.h"

#include <QFrame>
#include <QStringList>
#include <QVector>

class CategoryRecordList;
class DbGrid;
class Store;

// The twin summary frames: the records of one category of the current book, newest first,
// sortable by a title click and printable. The income and expense frames differ only in what
// their Design says.
class SummaryFrame : public QFrame {
    Q_OBJECT
public:
    struct Design {
        QString objectName;                // the frame's name in the main window
        QString category;                  // the category the frame lists
        QString banner;                    // the words of the banner's title picture
        QVector<RecordField> amountFields; // the three amount columns
        QStringList amountTitles;          // and their titles
        QVector<int> amountWidths;         // and their widths
        QString layout;                    // the report layout, relative to the program files
        QString titleSuffix;               // appended to the book name for the report's title "zbm"
        QStringList totalParameters;       // report parameters for the totals of the three amounts
    };

    // Binds the frame to the store once it exists: the frame's list of records is made then.
    void bindData(Store* store);

    // The category of the listed records ("收入" or "支出").
    const QString CategoryText;
    // 0: the next title click sorts ascending; 1: descending. One flag for all columns.
    int SortFlag = 0;

    // Navigation item "收入汇总" / "支出汇总": this frame alone visible, its list loaded, plain titles.
    void showSummary();
    // The frame's list: the current book's records of this category, newest first.
    void loadQuery();
    // The eight plain titles, which removes any sort arrow.
    void resetTitles();
    QStringList plainTitles() const;

    void bsSkinSpeedButton4Click(); // 刷新
    void bsSkinDBGrid1TitleClick(int column);
    void bsSkinSpeedButton9Click(); // 打 印
    void bsSkinSpeedButton8Click(); // 帮 助
    void exportClick();             // 导 出: the rows in the grid's order, the category's totals

    CategoryRecordList* summaryList() const { return list_; }
    const Design& design() const { return design_; }

signals:
    // The main window shows this frame alone; opens the usage guide.
    void showRequested();
    void helpRequested();

protected:
    SummaryFrame(Design design, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBanner();
    QWidget* buildToolbar();
    QVector<RecordField> fields() const;
    void showTitles(const QStringList& titles);
    QString currentBookId() const;
    QString currentBookName() const;

    Design design_;
    Store* store_ = nullptr;
    CategoryRecordList* list_ = nullptr;
    DbGrid* grid_ = nullptr;
    QStringList titles_; // as shown, with the sort arrow
    int column_ = 0;     // the column of the grid's current cell
};
