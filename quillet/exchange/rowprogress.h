#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

#include <functional>

// The progress dialog with 取消 of work over many rows (an export, an import). A large table
// shows it at once: what follows the rows (packing a workbook, committing a transaction) is in
// no estimate made from them, so waiting for one can leave a long wait without a dialog. Other
// work shows it once it has taken half a second.
class RowProgress {
public:
    static constexpr int kLargeTable = 20000;
    static constexpr int kMomentMs = 500;
    // Each value shown lets events run (a window-modal progress dialog does so): a score a second
    // keeps the bar moving and 取消 answering; more only slow the work down.
    static constexpr int kShowEveryMs = 50;

    RowProgress(QWidget* parent, const QString& title, const QString& label, int rows);
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;

    // Rows done so far; false once 取消 was chosen.
    bool step(int done);
    std::function<bool(int)> stepper()
    {
        return [this](int done) { return step(done); };
    }
    void close() { dialog_.close(); }

private:
    void show();

    QProgressDialog dialog_;
    QElapsedTimer clock_;
    QElapsedTimer lastShown_;
};
