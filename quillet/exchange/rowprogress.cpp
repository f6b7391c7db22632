#include "quillet/exchange/rowprogress.h"

#include <algorithm>
#include <climits>

RowProgress::RowProgress(QWidget* parent, const QString& title, const QString& label, int rows)
    : dialog_(label, QStringLiteral("取消"), 0, std::max(1, rows), parent)
{
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::WindowModal);
    // The dialog's own rule (shown after a while only when the rows left are estimated to take
    // long) is replaced by the one above.
    dialog_.setMinimumDuration(INT_MAX);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    clock_.start();
    if (rows > kLargeTable)
        show();
}

void RowProgress::show()
{
    // The dialog's own way to show itself, so that from now on each step lets 取消 be clicked.
    QMetaObject::invokeMethod(&dialog_, "forceShow", Qt::DirectConnection);
}

bool RowProgress::step(int done)
{
    if (!dialog_.isVisible()) {
        if (clock_.elapsed() < kMomentMs)
            return true;
        show();
    } else if (lastShown_.isValid() && lastShown_.elapsed() < kShowEveryMs && done < dialog_.maximum()) {
        return !dialog_.wasCanceled();
    }
    dialog_.setValue(done);
    lastShown_.start();
    return !dialog_.wasCanceled();
}
