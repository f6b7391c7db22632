/*
 * Paints cells so that a right-aligned displayed text is drawn whole or as kTooNarrow, never
 * clipped. paint asks fitted for the text and for the width that would fit it; a wider need is
 * queued by widenLater and applied once by widen after painting. Mouse presses and releases on the
 * header viewport mark user resizes, and a column resized during one is not widened again.
 */
#include "quillet/widgets/figuredelegate.h"

#include "quillet/common/handler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <utility>

FigureDelegate::FigureDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Only a QTableView parent gets widening; with any other parent table_ stays null and
    // widenLater returns at once.
    table_ = qobject_cast<QTableView*>(parent);
    if (!table_)
        return;
    // A column the user drags narrower stays as the user left it.
    QHeaderView* header = table_->horizontalHeader();
    header->viewport()->installEventFilter(this);
    onSignal(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (userResizing_)
            userSized_.insert(column);
    });
}

bool FigureDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // A press and its release bracket a drag of a section edge, so a sectionResized between them
    // comes from the user, not from widen.
    if (event->type() == QEvent::MouseButtonPress)
        userResizing_ = true;
    else if (event->type() == QEvent::MouseButtonRelease)
        userResizing_ = false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

void FigureDelegate::widenLater(int column, int width) const
{
    if (!table_ || userSized_.contains(column))
        return;
    // Several paints of one column keep the largest need.
    wanted_[column] = std::max(wanted_.value(column), width);
    if (pending_)
        return;
    pending_ = true;
    // Queued so widths change after painting has ended; pending_ makes one call serve every cell
    // that asks before it runs. The const_cast is needed because paint, and so widenLater, is
    // const.
    QMetaObject::invokeMethod(const_cast<FigureDelegate*>(this), &FigureDelegate::widen, Qt::QueuedConnection);
}

void FigureDelegate::widen()
{
    pending_ = false;
    // Taken and cleared first, so needs queued while the loop runs start a fresh batch.
    const QHash<int, int> wanted = std::exchange(wanted_, {});
    QHeaderView* header = table_->horizontalHeader();
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        const int column = it.key();
        // Skips columns the user sized, columns gone since the paint, and columns whose width the
        // header's resize mode controls.
        if (userSized_.contains(column) || column >= header->count() ||
            header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue;
        if (it.value() > table_->columnWidth(column))
            table_->setColumnWidth(column, it.value());
    }
}

QString FigureDelegate::fitted(const QStyleOptionViewItem& option, int* needed) const
{
    // Only a displayed, right-aligned text counts as a figure; any other text is returned
    // unchanged.
    if (!(option.displayAlignment & Qt::AlignRight) || !option.features.testFlag(QStyleOptionViewItem::HasDisplay))
        return option.text;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The style keeps this margin on either side of an item's text before it elides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Example: a 100-pixel text rect with a margin of 3 leaves room 94; a 110-pixel figure then
    // needs the cell width plus 110 - 94 + 1 = 17 pixels.
    const int room = textRect.width() - 2 * margin;
    const int wide = QFontMetrics(option.font).horizontalAdvance(option.text);
    if (wide <= room)
        return option.text;
    if (needed)
        *needed = option.rect.width() + wide - room + 1;
    return kTooNarrow;
}

QString FigureDelegate::shownText(const QAbstractItemView* view, const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    option.font = view->font();
    option.rect = view->visualRect(index);
    initStyleOption(&option, index);
    // Gives the verdict paint would give, outside painting and without asking for a wider column.
    return fitted(option);
}

void FigureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    int needed = 0;
    opt.text = fitted(opt, &needed);
    if (needed > 0)
        widenLater(index.column(), needed);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
