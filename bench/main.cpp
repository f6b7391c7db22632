// Benchmarks on generated books: the program's own code paths against the floor, the same
// work done through the plain SQLite C API (or, for archives, the standard zip tools).
#include "generator.h"

#include "benchops.h"
#include "completionbench.h"
#include "exchangebench.h"
#include "ledgerbench.h"
#include "platform/closechannel.h"
#include "platform/names.h"
#include "printbench.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/common/application.h"
#include "quillet/common/messages.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/windowowner.h"
#include "timing.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// One result line: record count, operation label, our figure, the floor's figure and the floor's
// name. Memory rows carry MiB in ours and 0 as floor.
struct Row {
    int records;
    QString op;
    double ours;
    double floor;
    QString floorName;
};

// A function-local static, so every report call from any benchmark group appends to the one list
// that main prints as a table at the end.
QList<Row>& rows()
{
    static QList<Row> r;
    return r;
}

void report(int records, const QString& op, double ours, double floor, const QString& floorName)
{
    rows().append({records, op, ours, floor, floorName});
    // The ratio is ours over floor, printed as 0 when the floor is 0 so nothing is divided by
    // zero. For example, 120 ms against 40 ms prints 3.00.
    std::printf("%9d  %-28s %10.1f ms  floor %10.1f ms  ratio %5.2f\n", records, qPrintable(op), ours, floor,
                floor > 0 ? ours / floor : 0.0);
    // Flushed at once so progress appears even when stdout is piped and a long run is still going.
    std::fflush(stdout);
}

// The floor: plain SQLite, reading every column of every row as text.
double readAll(sqlite3* db, const char* sql, const QStringList& params = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray p = params[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because p is destroyed at
        // the end of each pass of the loop.
        sqlite3_bind_text(st, i + 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    }
    // Summing the byte lengths of every cell gives the loop a result that depends on all values
    // read.
    double checksum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            // Calling column_text first makes SQLite convert each value to text, so column_bytes
            // then reports the text length. That conversion is part of the cost being measured.
            sqlite3_column_text(st, i);
            checksum += sqlite3_column_bytes(st, i);
        }
    }
    sqlite3_finalize(st);
    return checksum;
}

sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    // Opens read-write without SQLITE_OPEN_CREATE, so a missing file fails to open instead of
    // producing an empty database.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

// Spins the event loop in slices of at most 5 ms until done returns true or the timeout passes. It
// returns the same way in both cases.
void waitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void copyFolder(const QString& from, const QString& to)
{
    // The target is wiped first so each run starts from the generated files alone. Only top-level
    // plain files are copied, not subfolders.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f));
}

// Reads VmHWM, the peak resident set, from Linux /proc in KiB. For example, the line "VmHWM:
// 123456 kB" gives 123456. Returns -1 if the file cannot be opened or the line is missing.
qint64 peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Peak resident size of a real quillet with this book open, once it has settled.
qint64 measureMemory(const QString& folder, const QString& buildDir, int records)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child reads its books from the measured folder and runs without a display.
    env.insert(QStringLiteral("QUILLET_HOME"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // The binary is copied next to the data and started from there. The old copy is removed first
    // because QFile::copy does not overwrite an existing file.
    QFile::remove(QDir(folder).filePath(QStringLiteral("quillet")));
    QFile::copy(QDir(buildDir).filePath(QStringLiteral("quillet")), QDir(folder).filePath(QStringLiteral("quillet")));
    p.start(QDir(folder).filePath(QStringLiteral("quillet")), {});
    if (!p.waitForStarted())
        return -1;
    qint64 last = -1;
    int stable = 0;
    QDeadlineTimer deadline(120000);
    // Polls every 100 ms and stops after 15 equal positive readings in a row, about 1.5 s with no
    // new peak, or after two minutes. A reading of -1 resets the count.
    while (stable < 15 && !deadline.hasExpired()) {
        QThread::msleep(100);
        const qint64 now = peakResidentKb(p.processId());
        stable = (now == last && now > 0) ? stable + 1 : 0;
        last = now;
    }
    closechannel::sendCloseRequest(names::kApplicationTitle, 5000);
    // The process gets 20 s to exit after the close request before it is killed.
    if (!p.waitForFinished(20000))
        p.kill();
    Q_UNUSED(records);
    return last;
}

} // namespace

namespace {

// The forms of the book being measured; several starts are timed one after another.
std::unique_ptr<WindowOwner> g_owner;

// Each call builds the whole window set anew and destroyForms frees it, so every timed start-up
// begins from nothing.
void createForms()
{
    g_owner = std::make_unique<WindowOwner>();
}

void destroyForms()
{
    g_owner.reset();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is only a default. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An owner-only runtime folder is set as XDG_RUNTIME_DIR before the application object exists,
    // because Qt checks that folder's permissions when it starts.
    const QString runtime = QDir::temp().filePath(QStringLiteral("quillet-bench-run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QuilletApplication app(argc, argv);
    // Any message the program would show is printed to stderr and answered with true, so no dialog
    // blocks an unattended run.
    messages::setResponder([](const messages::Shown& s) {
        std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
        return true;
    });

    const QStringList args = app.arguments();
    // printbench relaunches this binary with these flags to measure memory. The child returns
    // here, before any book is generated.
    if (args.size() == 3 &&
        (args[1] == QLatin1String("--print-child") || args[1] == QLatin1String("--print-floor-child")))
        return printbench::child(args[2], args[1] == QLatin1String("--print-floor-child"));
    QList<int> sizes = {10000, 100000, 1000000};
    const bool printOnly = args.contains(QLatin1String("--print-only"));
    const bool exchangeOnly = args.contains(QLatin1String("--exchange-only"));
    const bool ledgersOnly = args.contains(QLatin1String("--ledgers-only"));
    // Runs one fixed size of 100000 and exits before any book is generated or copied.
    if (args.contains(QLatin1String("--completion-only"))) {
        completionbench::run(100000, report);
        return 0;
    }
    // --sizes takes a comma list. For example, "--sizes 5000,20000" replaces the defaults with
    // those two sizes. An entry that is not a number becomes 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(QLatin1Char(',')))
                sizes << s.toInt();
        }
    }
    const QString buildDir = QCoreApplication::applicationDirPath();
    const QString cache = QDir::temp().filePath(QStringLiteral("quillet-bench-data"));

    for (int records : sizes) {
        const QString generated = QDir(cache).filePath(QString::number(records));
        // Generated books are cached per size in the temp folder. Whether the main data file
        // exists decides whether generation is skipped.
        if (!QFile::exists(QDir(generated).filePath(QStringLiteral("zuq_qx_m.dll")))) {
            std::printf("generating %d records...\n", records);
            std::fflush(stdout);
            generateBooks(generated, records);
        }
        const QString folder = QDir(cache).filePath(QStringLiteral("run-%1").arg(records));
        // Each size works on a fresh copy, because the benchmarks write to the books. The cached
        // originals stay untouched.
        copyFolder(generated, folder);
        // The environment variable and the current folder both point at the copy before any window
        // is created.
        qputenv("QUILLET_HOME", QFile::encodeName(folder));
        QDir::setCurrent(folder);
        // Fewer repetitions for a million records, to bound the run time. The median of 3 runs is
        // the second value, of 7 runs the fourth.
        const int reps = records >= 1000000 ? 3 : 7;

        // Floors on plain connections.
        sqlite3* mainDb = openPlain(QDir(folder).filePath(names::kMainFile));
        sqlite3* pickDb = openPlain(QDir(folder).filePath(names::kPickFile));
        const char* ledgerSql = "select * from qx_ab where b14 = ? order by bid desc";
        auto plainTotals = [&] {
            for (const char* c : {"b5", "b6", "b7", "b8", "b9", "b10"})
                readAll(
                    mainDb,
                    qPrintable(QStringLiteral("select sum(%1) as tt1 from qx_ab where b14 = ?").arg(QLatin1String(c))),
                    {QStringLiteral("1")});
        };
        // The start-up floor opens the three files and reads every row of the listed tables, then
        // the book's rows and six sums. It closes its own connections, so each timing includes
        // opening and closing.
        auto plainStartup = [&] {
            sqlite3* m = openPlain(QDir(folder).filePath(names::kMainFile));
            sqlite3* f = openPlain(QDir(folder).filePath(names::kPickFile));
            sqlite3* u = openPlain(QDir(folder).filePath(names::kDetailFile));
            readAll(m, "select * from qx_aa order by aid desc");
            readAll(f, "select * from a1 order by zid desc");
            readAll(f, "select * from a2 order by zid desc");
            readAll(u, "select * from qx_ua order by uaid desc");
            readAll(u, "select * from qx_ub");
            readAll(m, "select * from qx_aa where a6 = '1' order by aid desc");
            readAll(m, ledgerSql, {QStringLiteral("1")});
            for (const char* c : {"b5", "b6", "b7", "b8", "b9", "b10"})
                readAll(
                    m,
                    qPrintable(QStringLiteral("select sum(%1) as tt1 from qx_ab where b14 = ?").arg(QLatin1String(c))),
                    {QStringLiteral("1")});
            sqlite3_close(m);
            sqlite3_close(f);
            sqlite3_close(u);
        };

        // Start-up to a shown main window with the current book loaded.
        const double startup = medianMs(
            [&] {
                createForms();
                g_owner->windows().main->show();
                // Timing stops only when the ledger model holds every record of the current book,
                // not when the window first shows. Per the generator, book 1 holds exactly records
                // rows.
                waitUntil([&] { return g_owner->windows().store->ledger()->rowCount() == records; });
            },
            records >= 1000000 ? 3 : 5, [] { destroyForms(); });
        report(records, QStringLiteral("start-up, book loaded"), startup, medianMs(plainStartup, 5),
               QStringLiteral("SQLite"));

        // The ledger is shown once and events are flushed, so the measurements below start from a
        // displayed ledger.
        LedgerFrame* ledger = g_owner->windows().main->ledgerFrame();
        ledger->showLedger();
        QCoreApplication::processEvents();
        // With either flag only those groups run, both if both flags are given. This size then
        // ends without the memory measurement.
        if (exchangeOnly || ledgersOnly) {
            if (exchangeOnly)
                exchangebench::run(g_owner->windows(), records, folder, reps, report);
            if (ledgersOnly)
                ledgerbench::run(g_owner->windows(), records, reps, mainDb, report);
            destroyForms();
            sqlite3_close(mainDb);
            sqlite3_close(pickDb);
            continue;
        }
        // Checked after the flags above, so --print-only has no effect when either of them is
        // given.
        if (printOnly) {
            printbench::run(g_owner->windows(), records, folder, reps, report);
            destroyForms();
            sqlite3_close(mainDb);
            sqlite3_close(pickDb);
            continue;
        }
        report(records, QStringLiteral("ledger reload"), medianMs([&] { ledger->reloadLedger(); }, reps),
               medianMs([&] { readAll(mainDb, ledgerSql, {QStringLiteral("1")}); }, reps), QStringLiteral("SQLite"));
        report(records, QStringLiteral("book-total refresh"), medianMs([&] { ledger->refreshTotals(); }, reps),
               medianMs(plainTotals, reps), QStringLiteral("SQLite"));

        // Widgets are found by object name, so renaming them in the ledger form changes what this
        // benchmark clicks.
        auto* summary = ledger->findChild<QComboBox*>(QStringLiteral("cbZhaiyao"));
        auto* search = ledger->findChild<QPushButton*>(QStringLiteral("bsSkinButton1"));
        auto* clear = ledger->findChild<QPushButton*>(QStringLiteral("bsSkinButton2"));
        const QString needle = QStringLiteral("房租");
        report(records, QStringLiteral("quick search (summary)"),
               medianMs(
                   [&] {
                       if (summary)
                           summary->setCurrentText(needle);
                       search->click();
                   },
                   reps),
               medianMs(
                   [&] {
                       // The floor matches the needle anywhere in b3 with instr, within book 1,
                       // newest first.
                       readAll(mainDb, "select * from qx_ab where instr(b3, ?) > 0 and b14 = ? order by bid desc",
                               {needle, QStringLiteral("1")});
                   },
                   reps),
               QStringLiteral("SQLite"));
        // Clearing brings back the whole book, so the sorts below run on all rows rather than on
        // the search result.
        clear->click();

        // The floor casts b5 to real so amounts sort numerically. Compared as text, "9.50" would
        // sort after "10.00".
        const int amountColumn = 5; // 收入总额
        report(records, QStringLiteral("title-click sort (amount)"),
               medianMs([&] { ledger->sortByColumn(amountColumn); }, reps),
               medianMs(
                   [&] {
                       readAll(mainDb, "select * from qx_ab where b14 = ? order by cast(b5 as real)",
                               {QStringLiteral("1")});
                   },
                   reps),
               QStringLiteral("SQLite ORDER BY"));
        report(
            records, QStringLiteral("title-click sort (summary)"), medianMs([&] { ledger->sortByColumn(3); }, reps),
            medianMs([&] { readAll(mainDb, "select * from qx_ab where b14 = ? order by b3", {QStringLiteral("1")}); },
                     reps),
            QStringLiteral("SQLite ORDER BY"));

        // The floor counts qx_aa and sums six columns over every book, with no b14 filter.
        report(records, QStringLiteral("overall statistics"),
               medianMs([&] { g_owner->windows().statistics->readFigures(); }, reps),
               medianMs(
                   [&] {
                       readAll(mainDb, "select COUNT(*) as zhangbenshu from qx_aa");
                       for (const char* c : {"b5", "b6", "b7", "b8", "b9", "b10"})
                           readAll(mainDb,
                                   qPrintable(QStringLiteral("select sum(%1) from qx_ab").arg(QLatin1String(c))));
                   },
                   reps),
               QStringLiteral("SQLite"));

        ledgerbench::run(g_owner->windows(), records, reps, mainDb, report);
        printbench::run(g_owner->windows(), records, folder, reps, report);
        // Before the restore, which puts new files under the open connections: SQLite refuses to
        // write to a file that was replaced since it opened it, and the import writes.
        exchangebench::run(g_owner->windows(), records, folder, reps, report);
        // Runs last while both plain connections are still open. They are closed only after it
        // returns.
        benchops::run(g_owner->windows(), records, folder, reps, mainDb, pickDb, report);

        destroyForms();
        sqlite3_close(mainDb);
        sqlite3_close(pickDb);

        // Measured in a separate process after the forms and connections are gone, so this
        // process's own memory does not count. A failure gives -1, printed as -0.0 MiB.
        const qint64 kb = measureMemory(folder, buildDir, records);
        std::printf("%9d  %-28s %10.1f MiB\n", records, "peak resident (quillet)", double(kb) / 1024.0);
        rows().append({records, QStringLiteral("peak resident size (MiB)"), double(kb) / 1024.0, 0, QString()});
    }

    // A markdown table for the README.
    std::printf("\n| records | operation | ours | floor | ratio |\n|---:|---|---:|---:|---:|\n");
    // Rows with a zero floor, such as the memory rows, get no floor or ratio column.
    for (const Row& r : rows()) {
        if (r.floor > 0)
            std::printf("| %d | %s | %.1f ms | %.1f ms (%s) | %.2f |\n", r.records, qPrintable(r.op), r.ours, r.floor,
                        qPrintable(r.floorName), r.ours / r.floor);
        else
            std::printf("| %d | %s | %.1f | | |\n", r.records, qPrintable(r.op), r.ours);
    }
    return 0;
}
