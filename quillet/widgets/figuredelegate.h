#pragma once

#include <QStyledItemDelegate>

// Paints grid cells; a right-aligned cell holds a figure, which is never cut: it is drawn whole
// when it fits and as "###" when the column is too narrow (its tooltip still says it whole).
class FigureDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static inline const QString kTooNarrow = QStringLiteral("###");

    // The text a cell shows in this view: its whole text, or "###" for a figure that does not fit.
    QString shownText(const QAbstractItemView* view, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString fitted(const QStyleOptionViewItem& option) const;
};
