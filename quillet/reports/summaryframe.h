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
    const QString& category() const { return design_.category; }
    // Whether the next title click sorts ascending; one for all columns.
    bool sortsAscendingNext() const { return ascendingNext_; }

    // Navigation item "收入汇总" / "支出汇总": this frame alone visible, its list loaded, plain titles.
    void showSummary();
    CategoryRecordList* summaryList() const { return list_; }

signals:
    // The main window shows this frame alone; opens the usage guide.
    void showRequested();
    void helpRequested();

protected:
    SummaryFrame(Design design, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame's list: the current book's records of this category, newest first.
    void loadList();
    // The eight plain titles, which removes any sort arrow.
    void resetTitles();
    QStringList plainTitles() const;

    void onRefresh(); // 刷新
    void onTitleClicked(int column);
    void onPrint();  // 打 印
    void onHelp();   // 帮 助
    void onExport(); // 导 出: the rows in the grid's order, the category's totals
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
    bool ascendingNext_ = true;
};
