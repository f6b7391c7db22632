/*
 * Turns each wheel event over a list's viewport into a one-row move of its current index. install
 * attaches a filter that is parented to the view, and the filter swallows every wheel event, even
 * an empty-model one, so the view itself never scrolls.
 */
#include "quillet/widgets/wheeltorow.h"

#include <QAbstractItemView>
#include <QWheelEvent>

#include <algorithm>

WheelToRow* WheelToRow::install(QAbstractItemView* view)
{
    return new WheelToRow(view);
}

WheelToRow::WheelToRow(QAbstractItemView* view) : QObject(view), view_(view)
{
    view->viewport()->installEventFilter(this);
}

bool WheelToRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || watched != view_->viewport())
        return QObject::eventFilter(watched, event);
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    QAbstractItemModel* model = view_->model();
    const int rows = model ? model->rowCount(view_->rootIndex()) : 0;
    if (delta != 0 && rows > 0) {
        const QModelIndex current = view_->currentIndex();
        const int row = current.isValid() ? current.row() : -1;
        const int column = current.isValid() ? current.column() : 0;
        // A negative delta (wheel towards the user) moves down. With no current row (-1), moving
        // down lands on row 0. At an end the clamp keeps the row: with rows=5 and row=4, moving
        // down gives clamp(5,0,4)=4, so nothing changes.
        const int target = std::clamp(row + (delta < 0 ? 1 : -1), 0, rows - 1);
        if (target != row)
            view_->setCurrentIndex(model->index(target, column, view_->rootIndex()));
    }
    event->accept();
    return true;
}
