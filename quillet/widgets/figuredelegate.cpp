#include "quillet/widgets/figuredelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

QString FigureDelegate::fitted(const QStyleOptionViewItem& option) const
{
    if (!(option.displayAlignment & Qt::AlignRight) || !option.features.testFlag(QStyleOptionViewItem::HasDisplay))
        return option.text;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The style keeps this margin on either side of an item's text before it elides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room = textRect.width() - 2 * margin;
    return QFontMetrics(option.font).horizontalAdvance(option.text) <= room ? option.text : kTooNarrow;
}

QString FigureDelegate::shownText(const QAbstractItemView* view, const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    option.font = view->font();
    option.rect = view->visualRect(index);
    initStyleOption(&option, index);
    return fitted(option);
}

void FigureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = fitted(opt);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
