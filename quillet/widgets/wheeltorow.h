#pragma once

#include <QObject>

class QAbstractItemView;

// One wheel notch over a list moves its current row by exactly one row (towards the user: the
// next row) instead of scrolling; the list's own wheel handling never sees the event.
class WheelToRow : public QObject {
    Q_OBJECT
public:
    static WheelToRow* install(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelToRow(QAbstractItemView* view);
    QAbstractItemView* view_;
};
