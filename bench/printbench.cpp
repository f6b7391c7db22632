/*
 * Measures ledger printing in three ways: the time until the first preview page is painted, a full
 * PDF export through the program's preview against a plain QPdfWriter loop, and the peak memory of
 * each export. Work inside the preview is queued on a zero-delay timer before the print button is
 * clicked, so it runs within the preview's modal loop and then closes it. For peak memory, run
 * relaunches this binary with a print flag. Each child opens the book, exports once, and writes
 * its high-water marks to stdout for run to parse.
 */
#include "printbench.h"
#include "timing.h"

#include "platform/names.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/printing/reportpreview.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/windowowner.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace printbench {
namespace {

const char* const kFields[] = {"bid", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"};

// The key includes its colon. For example, key "VmHWM:" and the line "VmHWM:  51200 kB" give
// 51200. Returns -1 if the key is absent.
qint64 residentKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Clicks 打 印 in the ledger; inside the preview runs act, then closes it. Returns the
// milliseconds from the click to the end of act.
double throughPreview(LedgerFrame* ledger, const std::function<void(report::PreviewDialog*)>& act)
{
    QElapsedTimer t;
    double ms = -1;
    // The click opens a modal dialog and returns only after it closes, so the measuring step has
    // to be queued first. The single-shot fires once the modal loop handles events.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        // When the active modal widget is not a preview, act never runs and ms stays -1.
        if (!preview)
            return;
        act(preview);
        // Time is taken before reject, so closing the preview is not counted.
        ms = double(t.nsecsElapsed()) / 1e6;
        preview->reject();
    });
    // Started after the timer is queued and before the click, so ms covers opening and building
    // the preview plus act.
    t.start();
    ledger->findChild<QToolButton*>(QStringLiteral("bsSkinSpeedButton9"))->click();
    return ms;
}

double firstPage(LedgerFrame* ledger)
{
    // The page view painted as the screen would show it: the first page rendered.
    return throughPreview(ledger, [](report::PreviewDialog* p) { p->view()->viewport()->grab(); });
}

double exportPdf(LedgerFrame* ledger, const QString& file)
{
    // The chooser is replaced so the export writes to file without asking, and it is cleared again
    // afterwards.
    report::setSaveChooser([file](QWidget*, const QString&) { return file; });
    const double ms = throughPreview(ledger, [](report::PreviewDialog* p) { p->exportPdf(); });
    report::setSaveChooser({});
    return ms;
}

// The floor: every row of the ledger read beforehand, then only drawn, cell by cell at fixed
// places, on A4 landscape pages of as many rows as ours, in the same font.
double floorPdf(const QString& folder, const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(names::kMainFile)).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "select bid, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10 from qx_ab where b14 = '1' order by bid desc", -1, &st,
        nullptr);
    // All cells are read before the timer starts, so only drawing is timed. They are stored flat,
    // 11 per row.
    std::vector<QString> cells;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // A null cell yields a null pointer and zero bytes, which read as an empty string.
        for (int c = 0; c < 11; ++c)
            cells.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                              sqlite3_column_bytes(st, c)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);

    QElapsedTimer t;
    t.start();
    QPdfWriter writer(file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
    QPainter p(&writer);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSizeF(9);
    p.setFont(font);
    // k converts points to device units. At QPdfWriter's default 1200 dpi, k is 1200/72, about
    // 16.7, so a row is 9 × 1.9 = 17.1 pt.
    const qreal k = writer.resolution() / 72.0;
    const qreal row = 9 * 1.9 * k;
    const qreal column = writer.pageLayout().paintRect(QPageLayout::Point).width() * k / 11;
    const int perPage = 28;
    const size_t rows = cells.size() / 11;
    for (size_t r = 0; r < rows; ++r) {
        // A new page comes before rows 28, 56 and so on, never before row 0, which would leave the
        // first page empty.
        if (r > 0 && r % perPage == 0)
            writer.newPage();
        // y is each row's baseline, so the first row on a page sits one row height down, keeping
        // its glyphs on the page.
        const qreal y = (r % perPage + 1) * row;
        for (int c = 0; c < 11; ++c)
            p.drawText(QPointF(c * column, y), cells[r * 11 + c]);
    }
    p.end();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

void run(const ProgramWindows& forms, int records, const QString& folder, int reps, benchops::Report report)
{
    LedgerFrame* ledger = forms.main->ledgerFrame();
    ledger->findChild<QPushButton*>(QStringLiteral("bsSkinButton2"))->click(); // the whole book, newest first
    std::vector<double> times;
    for (int i = 0; i < reps; ++i)
        times.push_back(firstPage(ledger));
    // The median is taken by hand: sort, then the middle element. With 7 reps that is the fourth
    // value.
    std::sort(times.begin(), times.end());
    report(records, QStringLiteral("print: first page in preview"), times[times.size() / 2], 0, QString());

    if (records > 100000)
        return; // a PDF of a million rows is not a case anyone waits for here
    const QString pdf = QDir(folder).filePath(QStringLiteral("ledger.pdf"));
    const QString floor = QDir(folder).filePath(QStringLiteral("floor.pdf"));
    // After the early return records is at most 100000, so 3 reps apply only at exactly 100000.
    const int pdfReps = records >= 100000 ? 3 : 5;
    std::vector<double> ours, plain;
    // Ours and the floor alternate within each repetition, so both see similar file-cache state.
    for (int i = 0; i < pdfReps; ++i) {
        ours.push_back(exportPdf(ledger, pdf));
        plain.push_back(floorPdf(folder, floor));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(plain.begin(), plain.end());
    report(records, QStringLiteral("print: PDF of the ledger"), ours[ours.size() / 2], plain[plain.size() / 2],
           QStringLiteral("QPdfWriter loop"));
    std::printf("%9d  PDF sizes: ours %lld KiB, floor %lld KiB\n", records, QFileInfo(pdf).size() / 1024,
                QFileInfo(floor).size() / 1024);

    // Peak memory of a process that only opens the book and exports it.
    for (const bool plainLoop : {false, true}) {
        // Each child is a fresh process of this binary and inherits QUILLET_HOME pointing at the
        // current copy, so its peak reflects only loading the book and one export.
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {plainLoop ? QStringLiteral("--print-floor-child") : QStringLiteral("--print-child"),
                 plainLoop ? floor : pdf});
        // Waits with no time limit.
        p.waitForFinished(-1);
        // The child's output is "<peak> <before>" in KiB. For example, "307200 204800" reads as a
        // 300 MiB peak with 200 MiB before printing.
        const QList<QByteArray> kb = p.readAllStandardOutput().trimmed().split(' ');
        const double peak = kb.value(0).toDouble() / 1024.0;
        const double before = kb.value(1).toDouble() / 1024.0;
        std::printf("%9d  %-28s %10.1f MiB (%.1f MiB before printing)\n", records,
                    plainLoop ? "print: floor peak resident" : "print: PDF peak resident", peak, before);
        report(records,
               plainLoop ? QStringLiteral("print: floor peak resident (MiB)")
                         : QStringLiteral("print: PDF peak resident (MiB)"),
               peak, 0, QString());
    }
}

int child(const QString& file, bool floor)
{
    WindowOwner owner;
    const ProgramWindows& forms = owner.windows();
    forms.main->show();
    QDeadlineTimer deadline(300000);
    // Waits up to five minutes for the first ledger rows, not for all of them, before sampling.
    while (forms.store->ledger()->rowCount() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // VmHWM is a high-water mark, so before is the peak reached while loading, and the later
    // reading is at least that.
    const qint64 before = residentKb("VmHWM:");
    if (floor)
        floorPdf(QString::fromLocal8Bit(qgetenv("QUILLET_HOME")), file);
    else
        exportPdf(forms.main->ledgerFrame(), file);
    std::printf("%lld %lld\n", residentKb("VmHWM:"), before);
    return 0;
}

} // namespace printbench
