/*
 * Times three operations against a baseline built from plain tools. The first is saving a new
 * income record through the dialog, set against the same SQL statements issued through the SQLite
 * C API. The second and third are the backup archive code and its restore, set against the zip and
 * unzip command-line tools on the same data folder. Each pair goes to the caller's Report with the
 * record count, a label, both medians and the baseline's name. Restore must follow backup, because
 * it reads the archive that backup returned, and unzip reads the floor.zip that the zip run wrote.
 */
#include "benchops.h"
#include "timing.h"

#include "platform/names.h"
#include "quillet/core/money.h"
#include "quillet/entries/entrydialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/shell/windowowner.h"
#include "quillet/widgets/amountinput.h"
#include "quillet_backup/archive.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchops {

// Binds each params entry as UTF-8 text at positions 1, 2, … in order, then steps until no row
// remains. With readAll every column of every row is fetched as text, so the cost of converting
// results is counted. Otherwise rows are only stepped over.
void exec(sqlite3* db, const char* sql, const QStringList& params, bool readAll)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray p = params[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because p dies at the end
        // of each iteration.
        sqlite3_bind_text(st, i + 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    }
    // An insert has zero columns, so readAll does nothing for one.
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (readAll) {
            for (int i = 0; i < n; ++i)
                sqlite3_column_text(st, i);
        }
    }
    sqlite3_finalize(st);
}

namespace {

// Gives true only when the program ends within 600000 ms with exit code 0. A start failure or a
// timeout gives false.
bool runTool(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    // zip and unzip receive file names relative to the data folder, so the working directory must
    // be that folder.
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

} // namespace

void run(const ProgramWindows& forms, int records, const QString& folder, int reps, sqlite3* mainDb, sqlite3* pickDb,
         Report report)
{
    // Saving a new record end to end: insert, reopen the ledger and both pick lists, totals.
    NewIncomeDialog* dialog = forms.newIncome;
    // The floor below writes and reads book "1" as well (b14 = '1').
    dialog->prepareFor(QStringLiteral("1"));
    // These object names must match the dialog's own widgets.
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("bsSkinButton1"));
    auto* summary = dialog->findChild<QLineEdit*>(QStringLiteral("bsSkinEdit4"));
    auto* counterparty = dialog->findChild<QLineEdit*>(QStringLiteral("bsSkinEdit5"));
    auto* total = dialog->findChild<AmountInput*>(QStringLiteral("bsSkinEdit1"));
    // The counter makes every counterparty distinct (…1, …2, …), so each save adds a new pick-list
    // entry rather than reusing one.
    int n = 0;
    const double saving = medianMs([&] { save->click(); }, reps,
                                   [&] {
                                       // The dialog is shown and refilled in the second lambda,
                                       // apart from the measured click, so each repetition saves a
                                       // complete new record.
                                       dialog->show();
                                       summary->setText(QStringLiteral("办公用品采购"));
                                       counterparty->setText(QStringLiteral("北京晨光文具有限公司%1").arg(++n));
                                       total->setAmountText(QStringLiteral("1250.50"));
                                   });
    dialog->hide();
    // The six amount columns, matching the six totals a save refreshes.
    const QStringList sums = {"b5", "b6", "b7", "b8", "b9", "b10"};
    const double saveFloor = medianMs(
        [&] {
            // b6 equals b5 and b7 is 0.00, the same as a fully received 1250.50.
            exec(mainDb, "insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14) values (?,?,?,?,?,?,?,?)",
                 {QStringLiteral("收入"), QStringLiteral("2026-12-12"), QStringLiteral("办公用品采购"),
                  QStringLiteral("北京晨光文具有限公司"), QStringLiteral("1250.50"), QStringLiteral("1250.50"),
                  QStringLiteral("0.00"), QStringLiteral("1")});
            exec(mainDb, "select * from qx_ab where b14 = ? order by bid desc", {QStringLiteral("1")}, true);
            exec(pickDb, "insert into a1 (z1) values (?)", {QStringLiteral("办公用品采购")});
            exec(pickDb, "select * from a1 order by zid desc", {}, true);
            exec(pickDb, "insert into a2 (z1) values (?)", {QStringLiteral("北京晨光文具有限公司")});
            exec(pickDb, "select * from a2 order by zid desc", {}, true);
            // The temporary that qPrintable returns lives until the end of the full expression, so
            // the pointer stays valid during the exec call.
            for (const QString& c : sums)
                exec(mainDb, qPrintable(QStringLiteral("select sum(%1) as tt1 from qx_ab where b14 = ?").arg(c)),
                     {QStringLiteral("1")});
        },
        reps);
    report(records, QStringLiteral("save a new record"), saving, saveFloor, QStringLiteral("SQLite"));

    // Backup and restore against the standard tools on the same files.
    const QString backupDir = QDir(folder).filePath(QStringLiteral("backups"));
    // Clearing the folder keeps archives from earlier runs from piling up.
    QDir(backupDir).removeRecursively();
    QDir().mkpath(backupDir);
    QString archive;
    // Clamped to between 1 and 3: reps 0 gives 1, reps 2 gives 2, reps 7 gives 3.
    const int archiveReps = std::max(1, std::min(reps, 3));
    const double backupOurs =
        medianMs([&] { archive = backup::writeBackup(folder, backupDir, QDateTime::currentDateTime()); }, archiveReps);
    const QString zipFile = QDir(backupDir).filePath(QStringLiteral("floor.zip"));
    const double backupFloor = medianMs(
        [&] {
            // zip adds to an existing archive, so the old one is removed to make each run write a
            // whole new file.
            QFile::remove(zipFile);
            // -6 sets the compression level, -q silences output and -j stores the entries without
            // directory paths.
            runTool(QStringLiteral("zip"),
                    {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), zipFile,
                     QString(names::kDetailFile), QString(names::kMainFile), QString(names::kPickFile)},
                    folder);
        },
        archiveReps);
    report(records, QStringLiteral("backup"), backupOurs, backupFloor, QStringLiteral("zip -6"));

    // QDir::filePath leaves an absolute path unchanged, so this works whether writeBackup returns
    // a bare name or a full path.
    const QString archivePath = QDir(backupDir).filePath(archive);
    const double restoreOurs = medianMs(
        [&] {
            // Both building the Restore and its commit are inside the timed lambda.
            backup::Restore restore(archivePath, folder);
            restore.commit();
        },
        archiveReps);
    const double restoreFloor = medianMs(
        [&] {
            // -o overwrites without prompting, so repeated runs never stop on a question. -d
            // extracts back into the data folder.
            runTool(QStringLiteral("unzip"),
                    {QStringLiteral("-o"), QStringLiteral("-q"), zipFile, QStringLiteral("-d"), folder}, folder);
        },
        archiveReps);
    report(records, QStringLiteral("restore"), restoreOurs, restoreFloor, QStringLiteral("unzip"));
}

} // namespace benchops
