#pragma once

#include <QStyledItemDelegate>

#include <QHash>
#include <QSet>

class QTableView;

// Paints grid cells; a right-aligned cell holds a figure, which is never cut: it is drawn whole
// when it fits and as "###" when the column is too narrow (its tooltip still says it whole). In a
// table whose columns the user sizes, a figure column too narrow for a figure in sight widens to
// fit it (the grid scrolls sideways when the columns outgrow it), unless the user narrowed that
// column by hand.
class FigureDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FigureDelegate(QObject* parent = nullptr);

    static inline const QString kTooNarrow = QStringLiteral("###");

    // The text a cell shows in this view: its whole text, or "###" for a figure that does not fit.
    QString shownText(const QAbstractItemView* view, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString fitted(const QStyleOptionViewItem& option, int* needed = nullptr) const;
    void widenLater(int column, int width) const;
    void widen();

    QTableView* table_ = nullptr;
    mutable QHash<int, int> wanted_; // column: the width its figures in sight need
    mutable bool pending_ = false;
    QSet<int> userSized_;
    bool userResizing_ = false;
};
