#include "quillet_backup/archive.h"

#include "platform/names.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <future>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {
namespace {

// How long a copy waits for quillet to finish a write before it gives up.
constexpr int kBusyWaitMs = 30000;
constexpr qint64 kChunk = 64 * 1024;
// Left free on the disk of the program folder after a restore has extracted its files.
constexpr zip_uint64_t kReserve = 16 * 1024 * 1024;
const QByteArray kSqliteHeader("SQLite format 3\0", 16);

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(native(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        throw BackupError(QStringLiteral("无法打开 %1: %2").arg(path, systemError(errno)));
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the files themselves are synced already.
    if (rc != 0 && !(folder && (error == EINVAL || error == EROFS)))
        throw BackupError(QStringLiteral("无法写入磁盘 %1: %2").arg(path, systemError(error)));
}

// Expected tables of each data file: a database of another program, or one data file under
// the name of another, is not restored.
QStringList expectedTables(const QString& name)
{
    if (name == names::kMainFile)
        return {QStringLiteral("qx_aa"), QStringLiteral("qx_ab")};
    if (name == names::kPickFile)
        return {QStringLiteral("a1"), QStringLiteral("a2")};
    return {QStringLiteral("qx_ua"), QStringLiteral("qx_ub")};
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db openDb(const QString& path, int flags, const QString& what)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw BackupError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromUtf8(sqlite3_errstr(rc))));
    return db;
}

// A consistent copy of a live database: the online backup copies every page inside one read
// transaction, so a write of quillet lands wholly before or wholly after the copy.
void snapshot(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("数据文件不存在: %1").arg(source));
    // Read-write so that a hot journal left by a crash is rolled back before we read.
    Db src = openDb(source, SQLITE_OPEN_READWRITE, QStringLiteral("无法打开数据文件"));
    Db dst = openDb(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, QStringLiteral("无法创建临时文件"));
    sqlite3_busy_timeout(src.get(), 200);
    sqlite3_backup* copy = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!copy)
        throw BackupError(
            QStringLiteral("无法复制数据文件 %1: %2").arg(source, QString::fromUtf8(sqlite3_errmsg(dst.get()))));
    const QDeadlineTimer deadline(kBusyWaitMs);
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(copy, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()) {
            QThread::msleep(20);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        throw BackupError(QStringLiteral("无法复制数据文件 %1: %2").arg(source, QString::fromUtf8(sqlite3_errstr(rc))));
    if (sqlite3_close(dst.release()) != SQLITE_OK)
        throw BackupError(QStringLiteral("无法写入临时文件 %1").arg(target));
}

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

void writeZip(const QString& path, const QDir& copies, const QDateTime& when)
{
    int code = 0;
    zip_t* za = zip_open(native(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        throw BackupError(QStringLiteral("无法创建备份文件 %1: %2").arg(path, zipErrorText(code)));
    auto fail = [&](const QString& what) {
        const QString text = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        throw BackupError(text);
    };
    for (const QString& name : dataFiles()) {
        zip_source_t* source = zip_source_file(za, native(copies.filePath(name)).constData(), 0, 0);
        if (!source)
            fail(QStringLiteral("无法读取 %1").arg(name));
        const zip_int64_t index = zip_file_add(za, name.toUtf8().constData(), source, 0);
        if (index < 0) {
            zip_source_free(source);
            fail(QStringLiteral("无法加入 %1").arg(name));
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 6) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFREG | 0600) << 16) != 0 ||
            zip_file_set_mtime(za, i, static_cast<time_t>(when.toSecsSinceEpoch()), 0) != 0)
            fail(QStringLiteral("无法设置 %1").arg(name));
    }
    if (zip_close(za) != 0)
        fail(QStringLiteral("无法写入备份文件 %1").arg(path));
}

// Renames without replacing an existing file; 0 or the error number (EEXIST for a taken name).
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // File systems without that flag: a hard link fails on a taken name as well.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat st;
    if (::lstat(t.constData(), &st) == 0)
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

// A temporary file in a folder we must not leave litter in; removed unless released.
class Litter {
public:
    explicit Litter(QString path) : path_(std::move(path)) {}
    ~Litter()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    Litter(const Litter&) = delete;
    Litter& operator=(const Litter&) = delete;
    void release() { path_.clear(); }

private:
    QString path_;
};

QString publish(const QString& partial, const QString& folder, const QString& wanted)
{
    const QString stem = wanted.chopped(4);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? wanted : QStringLiteral("%1 (%2).zip").arg(stem).arg(n);
        const int error = renameNoReplace(partial, QDir(folder).filePath(name));
        if (error == 0)
            return name;
        if (error != EEXIST)
            throw BackupError(QStringLiteral("无法保存备份文件 %1: %2").arg(name, systemError(error)));
    }
    throw BackupError(QStringLiteral("备份文件名已全部占用: %1").arg(wanted));
}

void checkDatabase(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(kSqliteHeader.size()) != kSqliteHeader)
        throw BackupError(QStringLiteral("备份中的 %1 不是数据库").arg(name));
    file.close();
    // Immutable: the check reads the file as it is and leaves no journal or lock file beside it.
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("?immutable=1");
    Db db = openDb(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, QStringLiteral("无法检查"));
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &raw, nullptr) != SQLITE_OK)
        throw BackupError(
            QStringLiteral("备份中的 %1 已损坏: %2").arg(name, QString::fromUtf8(sqlite3_errmsg(db.get()))));
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    sqlite3_finalize(raw);
    if (rc != SQLITE_DONE || problems != QStringList{QStringLiteral("ok")})
        throw BackupError(QStringLiteral("备份中的 %1 已损坏: %2")
                              .arg(name, problems.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db.get()))
                                                            : problems.join(QLatin1Char(';'))));
    QSet<QString> tables;
    if (sqlite3_prepare_v2(db.get(), "select name from sqlite_master where type='table'", -1, &raw, nullptr) !=
        SQLITE_OK)
        throw BackupError(QStringLiteral("备份中的 %1 已损坏").arg(name));
    while (sqlite3_step(raw) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))).toLower();
    sqlite3_finalize(raw);
    for (const QString& table : expectedTables(name)) {
        if (!tables.contains(table))
            throw BackupError(QStringLiteral("备份中的 %1 不是本程序的数据文件").arg(name));
    }
}

bool isPlainFile(zip_uint8_t opsys, zip_uint32_t attributes)
{
    constexpr zip_uint32_t kDosFolder = 0x10;
    if (attributes & kDosFolder)
        return false;
    if (opsys == ZIP_OPSYS_UNIX) {
        const zip_uint32_t type = (attributes >> 16) & S_IFMT;
        return type == 0 || type == S_IFREG;
    }
    return true;
}

} // namespace

QStringList dataFiles()
{
    return {names::kDetailFile, names::kMainFile, names::kPickFile};
}

QString archiveName(const QDateTime& when)
{
    return QStringLiteral("zuqquillet ") + when.toString(QStringLiteral("yyyy-MM-dd H_mm_ss")) + QStringLiteral(".zip");
}

QStringList listArchives(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QStringList result;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("zuqquillet*.zip")},
                                   QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (info.isFile() && !info.isSymLink())
            result << info.fileName();
    }
    // By name without ".zip", so "... 9_05_01.zip" comes before "... 9_05_01 (2).zip".
    std::sort(result.begin(), result.end(),
              [](const QString& a, const QString& b) { return a.chopped(4) < b.chopped(4); });
    return result;
}

QString writeBackup(const QString& programFolder, const QString& backupFolder, const QDateTime& when)
{
    if (backupFolder.isEmpty() || !QFileInfo(backupFolder).isDir())
        throw BackupError(QStringLiteral("备份位置不存在: %1").arg(backupFolder));
    QTemporaryDir copies;
    if (!copies.isValid())
        throw BackupError(QStringLiteral("无法创建临时文件夹: %1").arg(copies.errorString()));
    for (const QString& name : dataFiles())
        snapshot(QDir(programFolder).filePath(name), copies.filePath(name));

    // A name outside the mask, so a half-written archive is never listed.
    const QString partial =
        QDir(backupFolder)
            .filePath(QStringLiteral(".zuqquillet-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    Litter litter(partial);
    writeZip(partial, QDir(copies.path()), when);
    // The archive holds the whole ledger: owner-only, like the data files.
    ::chmod(native(partial).constData(), 0600);
    syncPath(partial, false);
    const QString name = publish(partial, backupFolder, archiveName(when));
    litter.release();
    syncPath(backupFolder, true);
    return name;
}

struct Restore::Entry {
    QString name;
    // The checked copy in the program folder; removed unless it went in place.
    QString path;
    ~Entry()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

Restore::Restore(const QString& archivePath, const QString& programFolder) : folder_(programFolder)
{
    if (!QFileInfo(archivePath).isFile())
        throw BackupError(QStringLiteral("备份文件不存在: %1").arg(archivePath));
    int code = 0;
    zip_t* za = zip_open(native(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        throw BackupError(QStringLiteral("无法打开备份文件 %1: %2").arg(archivePath, zipErrorText(code)));
    // Read only: discard, never write back.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> closer(za, zip_discard);

    const QStringList wanted = dataFiles();
    if (zip_get_num_entries(za, 0) != wanted.size())
        throw BackupError(QStringLiteral("备份文件 %1 应只含三个数据文件").arg(archivePath));
    // The extracted copies sit beside the current files until they replace them: make sure
    // they fit, so a huge entry cannot fill the disk that holds the current data.
    zip_uint64_t needed = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(wanted.size()); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw BackupError(QStringLiteral("备份文件已损坏: %1").arg(QString::fromUtf8(zip_strerror(za))));
        needed += st.size;
    }
    const QStorageInfo disk(folder_);
    if (disk.isValid() && zip_uint64_t(qMax<qint64>(disk.bytesAvailable(), 0)) < needed + kReserve)
        throw BackupError(QStringLiteral("程序文件夹所在磁盘空间不足"));

    QSet<QString> seen;
    std::vector<std::future<void>> checks;
    // Checks still running when an error leaves early finish before their files are removed.
    struct Wait {
        std::vector<std::future<void>>& all;
        ~Wait()
        {
            for (auto& c : all) {
                if (c.valid())
                    c.wait();
            }
        }
    } wait{checks};
    for (zip_uint64_t i = 0; i < zip_uint64_t(wanted.size()); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw BackupError(QStringLiteral("备份文件已损坏: %1").arg(QString::fromUtf8(zip_strerror(za))));
        // Exact names only: no folder part, no absolute path, nothing that leaves the program folder.
        const QString name = QString::fromUtf8(st.name);
        if (!wanted.contains(name) || seen.contains(name))
            throw BackupError(QStringLiteral("备份文件含有不应有的条目: %1").arg(name));
        seen << name;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0 || !isPlainFile(opsys, attributes))
            throw BackupError(QStringLiteral("备份中的 %1 不是普通文件").arg(name));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw BackupError(QStringLiteral("备份中的 %1 已加密").arg(name));

        // In the program folder, so that putting it in place is a rename on the same disk.
        QTemporaryFile out(QDir(folder_).filePath(QStringLiteral(".%1.restore-XXXXXX").arg(name)));
        if (!out.open())
            throw BackupError(QStringLiteral("无法在程序文件夹中写入: %1").arg(out.errorString()));
        out.setAutoRemove(false);
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        entry->path = out.fileName();
        entries_.push_back(std::move(entry));

        zip_file_t* zf = zip_fopen_index(za, i, 0);
        if (!zf)
            throw BackupError(QStringLiteral("无法读取备份中的 %1: %2").arg(name, QString::fromUtf8(zip_strerror(za))));
        QByteArray buffer(kChunk, Qt::Uninitialized);
        uLong crc = crc32(0L, Z_NULL, 0);
        qint64 total = 0;
        zip_int64_t n;
        while ((n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(n));
            total += n;
            if (zip_uint64_t(total) > st.size) {
                zip_fclose(zf);
                throw BackupError(QStringLiteral("备份中的 %1 已损坏 (长度不符)").arg(name));
            }
            if (out.write(buffer.constData(), n) != n) {
                zip_fclose(zf);
                throw BackupError(QStringLiteral("无法在程序文件夹中写入: %1").arg(out.errorString()));
            }
        }
        const QString readError = QString::fromUtf8(zip_file_strerror(zf));
        const int closed = zip_fclose(zf);
        if (n < 0 || closed != 0)
            throw BackupError(QStringLiteral("备份中的 %1 已损坏: %2").arg(name, readError));
        if (((st.valid & ZIP_STAT_SIZE) && zip_uint64_t(total) != st.size) ||
            ((st.valid & ZIP_STAT_CRC) && crc != st.crc))
            throw BackupError(QStringLiteral("备份中的 %1 已损坏 (校验和不符)").arg(name));
        if (!out.flush() || ::fsync(out.handle()) != 0)
            throw BackupError(QStringLiteral("无法在程序文件夹中写入: %1").arg(systemError(errno)));
        out.close();
        // Each extracted database is checked on its own thread while the next one is extracted.
        checks.push_back(std::async(std::launch::async, checkDatabase, out.fileName(), name));
    }
    for (auto& check : checks)
        check.get();  // the first problem found is the one reported
}

Restore::~Restore() = default;

void Restore::commit()
{
    struct Move {
        QString from;
        QString to;
    };
    std::vector<Move> done;
    std::vector<QString> aside;
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(8);
    auto move = [&](const QString& from, const QString& to) {
        if (::rename(native(from).constData(), native(to).constData()) != 0)
            throw BackupError(QStringLiteral("无法替换 %1: %2").arg(to, systemError(errno)));
        done.push_back({from, to});
    };
    auto exists = [](const QString& path) {
        struct stat st;
        return ::lstat(native(path).constData(), &st) == 0;
    };
    try {
        for (const auto& entry : entries_) {
            const QString target = QDir(folder_).filePath(entry->name);
            // A journal left beside the old file would be played into the new one on next open.
            for (const QString& side : {target + QStringLiteral("-journal"), target + QStringLiteral("-wal"),
                                        target + QStringLiteral("-shm"), target}) {
                if (!exists(side))
                    continue;
                const QString old = side + QStringLiteral(".restore-old-") + token;
                move(side, old);
                aside.push_back(old);
            }
            move(entry->path, target);
        }
        syncPath(folder_, true);
    } catch (const BackupError&) {
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            ::rename(native(it->to).constData(), native(it->from).constData());
        try {
            syncPath(folder_, true);
        } catch (const BackupError&) {
        }
        throw;
    }
    for (const QString& old : aside)
        QFile::remove(old);
}

} // namespace backup
