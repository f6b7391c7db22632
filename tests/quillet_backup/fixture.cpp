/*
 * Test helpers that build and inspect the backup program's world on disk: SQLite data files, zip
 * archives and folder snapshots. `open` gives every database helper its own short-lived
 * connection, and each call closes it again, so the files stay free between steps. `makeDataFiles`
 * writes the three data files, and `marker` reads back the tag it stored. `writeZip` builds
 * ordinary archives through libzip. `writeZipBomb` writes its archive byte by byte so that sizes
 * and contents can disagree. `contents` snapshots a folder as a map, and the page accessors find
 * the program's frames by object name.
 */
#include "fixture.h"

#include "platform/names.h"
#include "quillet_backup/backupframe.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/settingsdialog.h"
#include "quillet_backup/welcomeframe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>
#include <zip.h>
#include <zlib.h>

#include <stdexcept>

namespace fixture {
namespace {

sqlite3* open(const QString& path)
{
    // A failed open can still hand back a handle, which is why the failure branch closes it before
    // stopping.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        qFatal("cannot open %s", qPrintable(path));
    }
    // Waits up to 10 s when another connection holds a lock, such as the program under test,
    // instead of failing at once with a busy error.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

} // namespace

// Runs any number of `;`-separated statements on a fresh connection. Any error stops the test with
// the SQL and SQLite's message, so callers never check a result.
void exec(const QString& database, const QString& sql)
{
    sqlite3* db = open(database);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        sqlite3_close(db);
        qFatal("%s: %s", qPrintable(sql), qPrintable(text));
    }
    sqlite3_close(db);
}

// Returns the first column of the first row, or -1 when the SQL does not prepare or yields no row,
// so a missing table reads as -1 rather than 0.
qint64 count(const QString& database, const QString& sql)
{
    sqlite3* db = open(database);
    sqlite3_stmt* st = nullptr;
    qint64 result = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

// Joins every row of the integrity check with `;`, so a sound file reads as "ok". When the check
// cannot even be prepared, the result is SQLite's error message instead.
QString integrity(const QString& database)
{
    sqlite3* db = open(database);
    sqlite3_stmt* st = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    } else {
        rows << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows.join(QLatin1Char(';'));
}

// The three files are removed first, so each `exec` below creates its file from nothing and no old
// table or row survives. `mainPrologue` goes in front of the schema in the same `exec`.
void makeDataFiles(const QString& folder, const QString& marker, int records, const QString& mainPrologue)
{
    const QDir dir(folder);
    for (const QString& name : {names::kMainFile, names::kPickFile, names::kDetailFile})
        QFile::remove(dir.filePath(name));
    QString main = mainPrologue;
    main +=
        QStringLiteral("CREATE TABLE qx_aa (aid integer primary key autoincrement, a1 nvarchar(20), a2 nvarchar(50), "
                       "a3 nvarchar(40), a6 nvarchar(1));"
                       "CREATE TABLE qx_ab (bid integer primary key autoincrement, b1 nvarchar(10), b2 nvarchar(10), "
                       "b3 nvarchar(160), b4 nvarchar(160), b5 nvarchar(25), b6 nvarchar(25), b7 nvarchar(25), "
                       "b8 nvarchar(25), b9 nvarchar(25), b10 nvarchar(25), b14 nvarchar(20));"
                       "CREATE INDEX qx_ab_b14 on qx_ab (b14);");
    // Single quotes in `marker` are doubled for the SQL literal; for example it's becomes 'it''s'.
    main += QStringLiteral("INSERT INTO qx_aa (a1, a2, a3, a6) VALUES ('%1', '2024-01-01 08:00:00', '', '1');")
                .arg(QString(marker).replace(QLatin1Char('\''), QStringLiteral("''")));
    // The recursive CTE numbers rows from 1 to `records`, and each row gets summary "摘要 i" and
    // unit "单位 i". Its anchor always yields 1, so `WHERE %1 > 0` is what makes `records` = 0
    // insert nothing; without it, one row would appear.
    main += QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO qx_ab (b1, b2, b3, b4, b5, b6, b7, b14) "
                "SELECT '收入', '2024-02-03', '摘要 ' || i, '单位 ' || i, '100.00', '40.00', '60.00', '1' FROM n "
                "WHERE %1 > 0;")
                .arg(records);
    exec(dir.filePath(names::kMainFile), main);
    exec(dir.filePath(names::kPickFile),
         QStringLiteral("CREATE TABLE a1 (zid integer primary key autoincrement, z1 nvarchar(160));"
                        "CREATE TABLE a2 (zid integer primary key autoincrement, z1 nvarchar(160));"
                        "INSERT INTO a1 (z1) VALUES ('货款');"));
    exec(dir.filePath(names::kDetailFile),
         QStringLiteral("CREATE TABLE qx_ua (uaid integer primary key autoincrement, ua1 nvarchar(20), "
                        "ua2 nvarchar(10), ua3 nvarchar(160), ua4 nvarchar(160), ua5 nvarchar(25), ua6 nvarchar(20));"
                        "CREATE TABLE qx_ub (ub1 nvarchar(255), ub2 nvarchar(1), ub3 nvarchar(10), ub4 nvarchar(1), "
                        "ub5 nvarchar(1));"
                        "INSERT INTO qx_ub VALUES ('', '0', '8', '0', '0');"));
}

// Opens read-only, without going through `open`, so a missing main file is never created. Gives
// empty text when the file, the table or the row with `aid` 1 is missing.
QString marker(const QString& folder)
{
    const QString path = QDir(folder).filePath(names::kMainFile);
    if (!QFile::exists(path))
        return {};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    sqlite3_stmt* st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "select a1 from qx_aa where aid = 1", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A short write stops the test as well as a failed open, so a file is never left half written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The file is removed first, because `ZIP_EXCL` refuses an existing path.
void writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        qFatal("cannot create %s", qPrintable(path));
    for (const ZipEntry& entry : entries) {
        // The last argument 0 leaves the bytes owned by `entries`: libzip only points at them
        // until `zip_close`.
        zip_source_t* source = zip_source_buffer(za, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(za, entry.name.toUtf8().constData(), source, 0);
        if (index < 0)
            qFatal("cannot add %s: %s", qPrintable(entry.name), zip_strerror(za));
        if (entry.unixMode)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    }
    // The buffers are read here, while entries still holds them.
    if (zip_close(za) != 0)
        qFatal("cannot write %s: %s", qPrintable(path), zip_strerror(za));
}

// Reads the three data files in this fixed order, detail then main then pick. Each becomes an
// entry named as on disk, ready for `writeZip`.
QList<ZipEntry> dataEntries(const QString& folder)
{
    QList<ZipEntry> entries;
    for (const QString& name : {names::kDetailFile, names::kMainFile, names::kPickFile})
        entries.append({name, readFile(QDir(folder).filePath(name))});
    return entries;
}

namespace {

// Zip header fields are little-endian: 0x0403 becomes the bytes 03 04.
void le16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void le32(QByteArray& out, quint32 v)
{
    le16(out, v & 0xffff);
    le16(out, v >> 16);
}

// Zeros in a raw deflate stream: one flushed block of a mebibyte, repeated, then the end.
QByteArray deflatedZeros(qint64 mebibytes, quint32* crc)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    // Window bits of -15 give raw deflate with no zlib header or trailer, which is the form a zip
    // entry holds.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2");
    QByteArray block(1 << 16, Qt::Uninitialized);
    auto run = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(block.data());
        z.avail_out = uInt(block.size());
        // Stops when the 64 KiB output buffer fills up, since the block would otherwise be cut
        // short without notice.
        if (deflate(&z, flush) == Z_STREAM_ERROR || z.avail_in != 0 || z.avail_out == 0)
            qFatal("deflate");
        return block.left(block.size() - qsizetype(z.avail_out));
    };
    // A full flush ends byte-aligned and forgets earlier input. Copies of this block can therefore
    // be concatenated, and each one still decodes to a mebibyte of zeros.
    const QByteArray one = run(zeros, Z_FULL_FLUSH);
    // Finishing with no input adds only the final empty block, which ends the stream after any
    // number of copies.
    const QByteArray end = run(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    const uLong crcOne = crc32(0L, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    uLong all = crc32(0L, Z_NULL, 0);
    QByteArray out;
    for (qint64 i = 0; i < mebibytes; ++i) {
        out += one;
        // Combines the CRC of one zero mebibyte per copy, so the CRC matches the whole inflated
        // length without ever building it.
        all = crc32_combine(all, crcOne, z_off_t(zeros.size()));
    }
    *crc = quint32(all);
    return out + end;
}

} // namespace

// Builds the zip by hand, so the header of the `bomb` entry can claim any size while its data
// inflates to `zeroMiB` mebibytes of zeros. Other entries are stored uncompressed.
void writeZipBomb(const QString& path, const QList<ZipEntry>& entries, const QString& bomb, qint64 zeroMiB,
                  qint64 declaredSize)
{
    QByteArray file;
    QByteArray central;
    for (const ZipEntry& entry : entries) {
        const bool isBomb = entry.name == bomb;
        quint32 crc = 0;
        const QByteArray data = isBomb ? deflatedZeros(zeroMiB, &crc) : entry.data;
        if (!isBomb)
            crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Without a `declaredSize`, the header tells the truth: 3 MiB gives 3 << 20 = 3145728. A
        // `declaredSize` of 0 or more puts that figure in the header instead.
        const quint64 size = isBomb ? quint64(declaredSize >= 0 ? declaredSize : zeroMiB << 20) : quint64(data.size());
        // Sizes are 32-bit fields here, and 0xffffffff means "see zip64", so the largest usable
        // size is 0xfffffffe.
        if (size > 0xfffffffeULL)
            qFatal("a bomb of 4 GiB or more needs zip64");
        const QByteArray name = entry.name.toUtf8();
        const quint32 offset = quint32(file.size());
        // Local header and central record share this run of fields. Writing it once keeps the two
        // sets of sizes and the CRC in agreement.
        auto common = [&](QByteArray& out) {
            le16(out, 20);             // version needed
            le16(out, 0);              // flags
            le16(out, isBomb ? 8 : 0); // deflated or stored
            le16(out, 0);              // time
            // DOS date: day 1, month 1 in bits 5 to 8 (0x20), year 0 meaning 1980, which makes
            // 0x21.
            le16(out, 0x21);           // 1980-01-01
            le32(out, crc);
            le32(out, quint32(data.size()));
            le32(out, quint32(size));
            le16(out, quint32(name.size()));
            le16(out, 0); // extra
        };
        le32(file, 0x04034b50);
        common(file);
        file += name;
        file += data;
        le32(central, 0x02014b50);
        le16(central, 3 << 8 | 20); // made on Unix
        common(central);
        le16(central, 0);                      // comment
        le16(central, 0);                      // disk
        le16(central, 0);                      // internal attributes
        // The high 16 bits of the external attributes hold mode 0100600, a regular file with read
        // and write for the owner.
        le32(central, quint32(0100600) << 16); // a plain file
        le32(central, offset);
        central += name;
    }
    // The central directory starts right after the last entry's data, and its offset is recorded
    // before the directory is appended.
    const quint32 centralAt = quint32(file.size());
    file += central;
    // End record: disk numbers 0, the entry count on this disk and in total, the directory's size
    // and offset, then no comment.
    le32(file, 0x06054b50);
    le16(file, 0);
    le16(file, 0);
    le16(file, quint32(entries.size()));
    le16(file, quint32(entries.size()));
    le32(file, quint32(central.size()));
    le32(file, centralAt);
    le16(file, 0);
    writeFile(path, file);
}

QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> result;
    const QDir root(folder);
    // Walks everything under the folder, including hidden and system entries. The result is keyed
    // by path relative to the folder, so two snapshots can be compared as maps.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString key = root.relativeFilePath(info.filePath());
        // The harness keeps the per-user lock and socket there; they are not the program's files.
        if (key == QLatin1String(".run") || key.startsWith(QLatin1String(".run/")))
            continue;
        // Symlinks are checked first because `isDir` and `isFile` follow the link. A link shows as
        // "-> target", a folder as its path with a trailing `/`, and anything else as "(special)".
        if (info.isSymLink())
            result.insert(key, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            result.insert(key + QLatin1Char('/'), QByteArray());
        else if (info.isFile())
            result.insert(key, readFile(info.filePath()));
        else
            result.insert(key, "(special)");
    }
    return result;
}

// stdout and stderr arrive merged into one `output`. The result is -1 when the program does not
// start within 10 s, runs past 60 s or crashes; otherwise it is the exit code.
int run(const QString& program, const QStringList& arguments, const QString& workingFolder, QByteArray* output)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Each accessor finds one frame of the backup program's main window by its object name.
backup::WelcomeFrame* welcomePage(QWidget* main)
{
    return child<backup::WelcomeFrame>(main, QStringLiteral("Fr_wel1"));
}

backup::BackupFrame* backupPage(QWidget* main)
{
    return child<backup::BackupFrame>(main, QStringLiteral("Fr_beifen1"));
}

backup::RestoreFrame* restorePage(QWidget* main)
{
    return child<backup::RestoreFrame>(main, QStringLiteral("Fr_huifu1"));
}

backup::ResultFrame* resultPage(QWidget* main)
{
    return child<backup::ResultFrame>(main, QStringLiteral("Fr_end1"));
}

backup::SettingsDialog* settingsDialog(QWidget* main)
{
    return child<backup::SettingsDialog>(main, QStringLiteral("setbackup"));
}

} // namespace fixture
