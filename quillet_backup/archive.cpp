#include "quillet_backup/archive.h"

#include "platform/dataschema.h"
#include "platform/names.h"
#include "platform/passwordformat.h"
#include "platform/restorejournal.h"
#include "platform/systemerror.h"
#include "platform/testhooks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {
namespace {

// How long a copy waits for quillet to finish a write before it gives up.
constexpr int kBusyWaitMs = 30000;
constexpr qint64 kChunk = 64 * 1024;
// Left free on the disk of the program folder after a restore has extracted its files.
constexpr zip_uint64_t kReserve = 16 * 1024 * 1024;
// No data file of ours comes near this (a million records take about 150 MB); an entry that
// says or turns out to be larger is refused before more than this is written.
constexpr zip_uint64_t kMaxDataFile = zip_uint64_t(1) << 30;
// The database header we read before anything else of an entry.
constexpr int kHeaderSize = 100;
const QByteArray kSqliteHeader("SQLite format 3\0", 16);

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return systemerror::text(error);
}

// The engine's reason in Chinese, its own words in brackets.
QString sqliteReason(int code, const QString& detail = QString())
{
    QString what;
    switch (code & 0xff) {
    case SQLITE_FULL:
        what = QStringLiteral("磁盘已满");
        break;
    case SQLITE_READONLY:
        what = QStringLiteral("文件或文件夹是只读的");
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        what = QStringLiteral("无法打开，没有权限或不是普通文件");
        break;
    case SQLITE_NOTADB:
        what = QStringLiteral("不是数据库");
        break;
    case SQLITE_CORRUPT:
        what = QStringLiteral("已损坏");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("读写出错");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("正被其他程序占用");
        break;
    case SQLITE_NOMEM:
        what = QStringLiteral("内存不足");
        break;
    default:
        what = QStringLiteral("无法使用");
        break;
    }
    return QStringLiteral("%1（%2）").arg(what, detail.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : detail);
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
        throw BackupError(QStringLiteral("%1 %2: %3").arg(what, path, sqliteReason(rc)));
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
            QStringLiteral("无法复制数据文件 %1: %2")
                .arg(source, sqliteReason(sqlite3_errcode(dst.get()), QString::fromUtf8(sqlite3_errmsg(dst.get())))));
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
        throw BackupError(QStringLiteral("无法复制数据文件 %1: %2").arg(source, sqliteReason(rc)));
    if (sqlite3_close(dst.release()) != SQLITE_OK)
        throw BackupError(QStringLiteral("无法写入临时文件 %1").arg(target));
}

// libzip's reason in Chinese, its own words in brackets.
QString zipReason(zip_error_t* error)
{
    const int code = zip_error_code_zip(error);
    const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    QString what;
    switch (code) {
    case ZIP_ER_NOZIP:
        what = QStringLiteral("不是 zip 压缩文件");
        break;
    case ZIP_ER_CRC:
        what = QStringLiteral("校验和不符，内容已损坏");
        break;
    case ZIP_ER_INCONS:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPRESSED_DATA:
        what = QStringLiteral("压缩文件已损坏或不完整");
        break;
    case ZIP_ER_NOENT:
        what = QStringLiteral("文件不存在");
        break;
    case ZIP_ER_EXISTS:
        what = QStringLiteral("同名的文件已经存在");
        break;
    case ZIP_ER_MEMORY:
        what = QStringLiteral("内存不足");
        break;
    case ZIP_ER_COMPNOTSUPP:
        what = QStringLiteral("使用了不支持的压缩方式");
        break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        what = QStringLiteral("已加密");
        break;
    case ZIP_ER_MULTIDISK:
        what = QStringLiteral("是分卷压缩文件");
        break;
    case ZIP_ER_RDONLY:
        what = QStringLiteral("是只读的");
        break;
    default:
        what = system ? systemerror::what(system) : QStringLiteral("读写出错");
        break;
    }
    return QStringLiteral("%1（%2）").arg(what, QString::fromUtf8(zip_error_strerror(error)));
}

QString zipReason(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zipReason(&error);
    zip_error_fini(&error);
    return text;
}

// The archive's own file, opened by us owner-only before its first byte: libzip writes through
// these callbacks instead of making a temporary file of its own and setting its mode at the end.
struct ZipTarget {
    int fd = -1;
    bool written = false;
    zip_error_t error;
};

zip_int64_t targetFailed(ZipTarget* t, int zipError)
{
    zip_error_set(&t->error, zipError, errno);
    return -1;
}

zip_int64_t zipTarget(void* user, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto* t = static_cast<ZipTarget*>(user);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
        // A new archive: there is nothing to read yet.
        zip_error_set(&t->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&t->error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
        if (::ftruncate(t->fd, 0) != 0 || ::lseek(t->fd, 0, SEEK_SET) < 0)
            return targetFailed(t, ZIP_ER_WRITE);
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(t->fd, bytes + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return targetFailed(t, ZIP_ER_WRITE);
            done += zip_uint64_t(n);
        }
        if (!t->written) {
            t->written = true;
            testhooks::reach(testhooks::Point::ArchiveWritten);
        }
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &t->error);
        if (!args)
            return -1;
        if (::lseek(t->fd, args->offset, args->whence) < 0)
            return targetFailed(t, ZIP_ER_SEEK);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(t->fd, 0, SEEK_CUR);
        return at < 0 ? targetFailed(t, ZIP_ER_TELL) : zip_int64_t(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        return ::fsync(t->fd) == 0 ? 0 : targetFailed(t, ZIP_ER_WRITE);
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        zip_error_set(&t->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void writeZip(const QString& path, const QDir& copies, const QDateTime& when)
{
    ZipTarget target;
    zip_error_init(&target.error);
    target.fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target.fd < 0)
        throw BackupError(QStringLiteral("无法创建备份文件 %1: %2").arg(path, systemError(errno)));
    const auto closeTarget = qScopeGuard([&] {
        ::close(target.fd);
        zip_error_fini(&target.error);
    });
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* sink = zip_source_function_create(zipTarget, &target, &error);
    zip_t* za = sink ? zip_open_from_source(sink, ZIP_CREATE, &error) : nullptr;
    if (!za) {
        const QString text = zipReason(&error);
        zip_error_fini(&error);
        if (sink)
            zip_source_free(sink);
        throw BackupError(QStringLiteral("无法创建备份文件 %1: %2").arg(path, text));
    }
    zip_error_fini(&error);
    auto fail = [&](const QString& what) {
        const QString text = QStringLiteral("%1: %2").arg(what, zipReason(zip_get_error(za)));
        zip_discard(za);
        throw BackupError(text);
    };
    for (const QString& name : dataFiles()) {
        const QString copy = copies.filePath(name);
        if (!QFileInfo::exists(copy))
            continue;
        zip_source_t* source = zip_source_file(za, native(copy).constData(), 0, 0);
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
    if (zip_close(za) != 0) {
        if (zip_error_code_system(zip_get_error(za)) == ENOSPC) {
            zip_discard(za);
            throw BackupError(QStringLiteral("备份位置磁盘空间不足，备份未完成"));
        }
        fail(QStringLiteral("无法写入备份文件 %1").arg(path));
    }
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

// The tables of each data file with their columns in order; the first column of a table with a
// key is its key. Nothing else may be in a file we restore.
const QList<dataschema::Table>& expectedTables(const QString& name)
{
    return dataschema::dataFile(name)->tables;
}

// Our own indexes: name -> table and column.
const QMap<QString, QPair<QString, QString>>& ownIndexes()
{
    static const QMap<QString, QPair<QString, QString>> indexes = [] {
        QMap<QString, QPair<QString, QString>> out;
        for (const dataschema::DataFile& file : dataschema::dataFiles()) {
            for (const dataschema::Table& table : file.tables) {
                for (const dataschema::Index& index : table.indexes)
                    out.insert(QString(index.name), {QString(table.name), QString(index.column)});
            }
        }
        return out;
    }();
    return indexes;
}

// The words of a statement outside quoted names and strings, lower case.
QStringList sqlWords(const QString& sql)
{
    QStringList words;
    QString word;
    QChar closing;
    for (const QChar c : sql) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            word += c.toLower();
            continue;
        }
        if (!word.isEmpty())
            words << word;
        word.clear();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            closing = c;
        else if (c == QLatin1Char('['))
            closing = QLatin1Char(']');
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

class Rows {
public:
    Rows(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st_, nullptr) != SQLITE_OK)
            throw BackupError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Rows() { sqlite3_finalize(st_); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    bool next()
    {
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw BackupError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st_))));
        return rc == SQLITE_ROW;
    }
    QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i))); }
    bool isNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    qint64 number(int i) const { return sqlite3_column_int64(st_, i); }
    sqlite3_stmt* raw() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

// Text affinity, the way SQLite derives it from a declared type.
bool isTextType(const QString& declared)
{
    const QString t = declared.toUpper();
    return !t.contains(QLatin1String("INT")) &&
           (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
            t.contains(QLatin1String("TEXT")));
}

// Exactly our tables, columns and indexes: a trigger, view or virtual table would run or fail
// inside quillet, and a changed column would stop it from starting or change what a save does.
void checkSchema(sqlite3* db, const QString& name)
{
    const QList<dataschema::Table>& expected = expectedTables(name);
    auto refuse = [&name](const QString& what) {
        throw BackupError(QStringLiteral("备份中的 %1 %2，不是本程序的数据文件").arg(name, what));
    };
    QSet<QString> tables;
    QStringList indexes;
    {
        Rows rows(db, QStringLiteral("select type, name, tbl_name, sql from sqlite_master"));
        while (rows.next()) {
            const QString type = rows.text(0);
            const QString object = rows.text(1);
            const QString sql = rows.text(3);
            if (type == QLatin1String("trigger"))
                refuse(QStringLiteral("含有触发器 %1").arg(object));
            if (type == QLatin1String("view"))
                refuse(QStringLiteral("含有视图 %1").arg(object));
            if (type == QLatin1String("index")) {
                if (rows.isNull(3) || !ownIndexes().contains(object.toLower()) ||
                    ownIndexes().value(object.toLower()).first != rows.text(2).toLower())
                    refuse(QStringLiteral("含有多余的索引 %1").arg(object));
                indexes << object;
                continue;
            }
            if (type != QLatin1String("table"))
                refuse(QStringLiteral("含有多余的对象 %1").arg(object));
            const QStringList words = sqlWords(sql);
            if (words.mid(0, 2) == QStringList{QStringLiteral("create"), QStringLiteral("virtual")})
                refuse(QStringLiteral("含有虚拟表 %1").arg(object));
            if (object == QLatin1String("sqlite_sequence") || object == QLatin1String("sqlite_stat1"))
                continue;
            const auto shape = std::find_if(expected.begin(), expected.end(), [&](const dataschema::Table& t) {
                return object.compare(t.name, Qt::CaseInsensitive) == 0;
            });
            if (shape == expected.end())
                refuse(QStringLiteral("含有多余的数据表 %1").arg(object));
            // Constraints and options that change what an insert or a comparison does.
            static const QSet<QString> kForbidden{
                QStringLiteral("check"),     QStringLiteral("references"), QStringLiteral("collate"),
                QStringLiteral("as"),        QStringLiteral("generated"),  QStringLiteral("unique"),
                QStringLiteral("default"),   QStringLiteral("not"),        QStringLiteral("without"),
                QStringLiteral("strict"),    QStringLiteral("conflict"),   QStringLiteral("foreign"),
                QStringLiteral("constraint")};
            for (const QString& word : words) {
                if (kForbidden.contains(word))
                    refuse(QStringLiteral("的数据表 %1 字段定义不符").arg(object));
            }
            tables << QString(shape->name);
        }
    }
    for (const dataschema::Table& shape : expected) {
        if (!tables.contains(shape.name) && shape.optional)
            continue;
        if (!tables.contains(shape.name))
            refuse(QStringLiteral("缺少数据表 %1").arg(shape.name));
        Rows rows(db, QStringLiteral("pragma table_xinfo(\"%1\")").arg(shape.name));
        QStringList columns;
        while (rows.next()) {
            const int i = int(columns.size());
            columns << rows.text(1).toLower();
            const bool key = shape.keyed() && i == 0;
            const bool fits =
                rows.number(6) == 0 && rows.number(3) == 0 && rows.isNull(4) &&
                (key ? rows.number(5) == 1 && rows.text(2).compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0
                     : rows.number(5) == 0 && isTextType(rows.text(2)));
            if (!fits)
                refuse(QStringLiteral("的数据表 %1 字段 %2 定义不符").arg(shape.name, rows.text(1)));
        }
        if (columns != shape.columnNames())
            refuse(QStringLiteral("的数据表 %1 字段不符").arg(shape.name));
    }
    for (const QString& index : indexes) {
        const auto [table, column] = ownIndexes().value(index.toLower());
        {
            Rows rows(db, QStringLiteral("pragma index_list(\"%1\")").arg(table));
            while (rows.next()) {
                if (rows.text(1) == index && (rows.number(2) != 0 || rows.number(4) != 0))
                    refuse(QStringLiteral("含有多余的索引 %1").arg(index));
            }
        }
        Rows rows(db, QStringLiteral("pragma index_xinfo(\"%1\")").arg(index));
        QStringList keys;
        while (rows.next()) {
            if (rows.number(5) == 0)
                continue;
            if (rows.isNull(2) || rows.number(3) != 0 ||
                rows.text(4).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                keys << QString();
            else
                keys << rows.text(2).toLower();
        }
        if (keys != QStringList{column})
            refuse(QStringLiteral("含有多余的索引 %1").arg(index));
    }
}

// What each column may hold, as the windows of quillet write it: a date or a link is checked as
// text of its width.
enum class Rule { Key, Text, Amount, Flag, Hash };

Rule ruleOf(dataschema::Kind kind)
{
    switch (kind) {
    case dataschema::Kind::Key:
        return Rule::Key;
    case dataschema::Kind::Amount:
        return Rule::Amount;
    case dataschema::Kind::Flag:
        return Rule::Flag;
    case dataschema::Kind::PasswordHash:
        return Rule::Hash;
    case dataschema::Kind::Text:
    case dataschema::Kind::Date:
    case dataschema::Kind::Link:
        break;
    }
    return Rule::Text;
}

qsizetype characters(std::string_view utf8)
{
    qsizetype n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// -?(\d+(\.\d*)?|\.\d+): what the amount inputs and the import store.
bool isPlainDecimal(std::string_view t)
{
    size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == '.') {
            if (++points > 1)
                return false;
        } else if (t[i] >= '0' && t[i] <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// A stored text as a message quotes it: short, whatever its length.
QString quoted(std::string_view text)
{
    constexpr int kShown = 30;
    const QString head = QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), kShown * 4)));
    return head.size() > kShown || text.size() > size_t(kShown) * 4 ? head.left(kShown) + QStringLiteral("…") : head;
}

// Why a stored value cannot have come from a window of quillet; empty when it can.
QString valueProblem(sqlite3_stmt* st, int i, const dataschema::Column& column)
{
    const Rule rule = ruleOf(column.kind);
    if (rule == Rule::Key)
        return {};
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return rule == Rule::Flag ? QStringLiteral("是空的，应为 0 或 1") : QString();
    if (type == SQLITE_BLOB)
        return QStringLiteral("不是文本");
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    const std::string_view text(data ? data : "", size_t(sqlite3_column_bytes(st, i)));
    // No character takes more than four bytes: a long text is known as such without counting.
    if (text.size() > size_t(column.width) * 4 || characters(text) > column.width)
        return QStringLiteral("有 %1 个字符，超过了 %2 个").arg(characters(text)).arg(column.width);
    switch (rule) {
    case Rule::Amount:
        if (!text.empty() && !isPlainDecimal(text))
            return QStringLiteral("的金额“%1”不是数字").arg(quoted(text));
        break;
    case Rule::Flag:
        if (text != "0" && text != "1")
            return QStringLiteral("是“%1”，应为 0 或 1").arg(quoted(text));
        break;
    case Rule::Hash:
        if (!text.empty() && !passwordformat::isOwnHash(QString::fromUtf8(text.data(), qsizetype(text.size()))))
            return QStringLiteral("不是本程序设置的密码");
        break;
    default:
        break;
    }
    return {};
}

// Every row as a window of quillet could have written it, read once in the table's order, so
// the first row that no window could have written is the one named.
void checkRows(sqlite3* db, const QString& name)
{
    for (const dataschema::Table& shape : expectedTables(name)) {
        if (shape.optional) {
            Rows exists(
                db, QStringLiteral("select 1 from sqlite_master where type = 'table' and name = '%1'").arg(shape.name));
            if (!exists.next())
                continue;
        }
        QStringList columns;
        for (const dataschema::Column& column : shape.columns)
            columns << QStringLiteral("\"%1\"").arg(column.name);
        Rows rows(db, QStringLiteral("select %1 from \"%2\"").arg(columns.join(QLatin1Char(',')), shape.name));
        const bool passwordRow = shape.name == dataschema::qx_ub::table;
        qint64 count = 0;
        while (rows.next()) {
            ++count;
            const QString row = shape.keyed() ? QStringLiteral("编号为 %1 的记录").arg(rows.number(0))
                                              : QStringLiteral("软件密码的记录");
            for (int i = 0; i < shape.columns.size(); ++i) {
                QString problem = valueProblem(rows.raw(), i, shape.columns[i]);
                if (problem.isEmpty() && passwordRow && i == 2 && rows.text(2) != QLatin1String("8"))
                    problem = QStringLiteral("应为 8");
                if (!problem.isEmpty())
                    throw BackupError(QStringLiteral("备份中的 %1 的数据表 %2 中%3的字段 %4 %5，不是本程序写入的数据")
                                          .arg(name, shape.name, row, shape.columns[i].name, problem));
            }
        }
        if (passwordRow && count != 1)
            throw BackupError(QStringLiteral("备份中的 %1 的数据表 qx_ub 应有且只有一条软件密码的记录，却有 %2 条，"
                                             "不是本程序写入的数据")
                                  .arg(name)
                                  .arg(count));
    }
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// The database header, read before the rest of the entry is written anywhere: what quillet's
// engine settings rely on, and a length that agrees with the entry's.
void checkHeader(const QByteArray& header, zip_uint64_t entrySize, const QString& name)
{
    if (header.size() < kHeaderSize || !header.startsWith(kSqliteHeader))
        throw BackupError(QStringLiteral("备份中的 %1 不是数据库").arg(name));
    auto refuse = [&name](const QString& what) {
        throw BackupError(QStringLiteral("备份中的 %1 %2，不是本程序能打开的数据文件").arg(name, what));
    };
    const quint32 stored = bigEndian(header, 16, 2);
    const quint32 pageSize = stored == 1 ? 65536 : stored;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        refuse(QStringLiteral("的页大小 %1 无效").arg(stored));
    if (header[18] != 1 || header[19] != 1)
        refuse(header[18] == 2 || header[19] == 2 ? QStringLiteral("使用预写日志（WAL）模式，本程序只用回滚日志")
                                                  : QStringLiteral("的文件格式版本未知"));
    if (header[20] != 0)
        refuse(QStringLiteral("每页留有 %1 字节的保留区（加密或校验扩展的格式）").arg(quint8(header[20])));
    if (header[21] != 64 || header[22] != 32 || header[23] != 32)
        refuse(QStringLiteral("的文件头已损坏"));
    const quint32 format = bigEndian(header, 44, 4);
    if (format < 1 || format > 4)
        refuse(QStringLiteral("的格式编号 %1 未知").arg(format));
    const quint32 encoding = bigEndian(header, 56, 4);
    if (encoding != 1)
        refuse(encoding == 2 || encoding == 3 ? QStringLiteral("的文本编码是 UTF-16，本程序只用 UTF-8")
                                              : QStringLiteral("的文本编码未知"));
    // The page count is kept by every engine of the last fifteen years, which marks it valid by
    // repeating the change counter; a file of ours is exactly that many pages long.
    const quint32 pages = bigEndian(header, 28, 4);
    if (pages != 0 && bigEndian(header, 92, 4) == bigEndian(header, 24, 4) &&
        zip_uint64_t(pages) * pageSize != entrySize)
        throw BackupError(QStringLiteral("备份中的 %1 已损坏 (长度与数据库不符)").arg(name));
}

QString sizeText(zip_uint64_t bytes)
{
    constexpr double kMiB = 1024.0 * 1024.0;
    return bytes >= (zip_uint64_t(1) << 30) ? QStringLiteral("%1 GB").arg(double(bytes) / (kMiB * 1024), 0, 'f', 1)
                                            : QStringLiteral("%1 MB").arg(double(bytes) / kMiB, 0, 'f', 1);
}

QString immutableUri(const QString& path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("?immutable=1");
}

// Opens the three checked files as quillet opens its own: the pick lists attached to the main
// file on one connection (so they must agree, for one, on their text encoding), every table
// read through it; the details on a connection of their own.
void openTogether(const QString& main, const QString& pick, const QString& detail)
{
    const QString both = QStringLiteral("%1 和 %2").arg(names::kMainFile, names::kPickFile);
    auto failed = [](const QString& files, sqlite3* db) {
        throw BackupError(QStringLiteral("备份中的 %1 不能像 Quillmate 那样一起打开: %2")
                              .arg(files, sqliteReason(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)))));
    };
    {
        Db db = openDb(immutableUri(main), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, QStringLiteral("无法检查"));
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_stmt* attach = nullptr;
        const QByteArray pickUri = immutableUri(pick).toUtf8();
        const bool attached =
            sqlite3_prepare_v2(db.get(), "attach database ? as pick", -1, &attach, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(attach, 1, pickUri.constData(), int(pickUri.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        if (!attached)
            failed(both, db.get());
        for (const char* table : {"main.qx_aa", "main.qx_ab", "pick.a1", "pick.a2"}) {
            const QByteArray probe = QByteArray("select * from ") + table + " limit 1";
            if (sqlite3_exec(db.get(), probe.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                failed(both, db.get());
        }
    }
    Db db = openDb(immutableUri(detail), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, QStringLiteral("无法检查"));
    for (const char* table : {"qx_ua", "qx_ub"}) {
        const QByteArray probe = QByteArray("select * from ") + table + " limit 1";
        if (sqlite3_exec(db.get(), probe.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            failed(names::kDetailFile, db.get());
    }
}

void checkDatabase(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(kSqliteHeader.size()) != kSqliteHeader)
        throw BackupError(QStringLiteral("备份中的 %1 不是数据库").arg(name));
    file.close();
    // Immutable: the check reads the file as it is and leaves no journal or lock file beside it.
    Db db = openDb(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, QStringLiteral("无法检查"));
    // Nothing stored in the file runs while we look at it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    QStringList problems;
    try {
        checkSchema(db.get(), name);
        Rows rows(db.get(), QStringLiteral("PRAGMA integrity_check"));
        while (rows.next())
            problems << rows.text(0);
    } catch (const BackupError& e) {
        if (e.message().startsWith(QStringLiteral("备份中的")))
            throw;
        problems << e.message();
    }
    if (problems != QStringList{QStringLiteral("ok")})
        throw BackupError(QStringLiteral("备份中的 %1 已损坏: %2").arg(name, problems.join(QLatin1Char(';'))));
    checkRows(db.get(), name);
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

namespace {

const QString kSafetyMark = QStringLiteral("恢复前自动备份");

// The moment, copy number and kind read from an archive's name.
struct ArchiveName {
    bool timed = false;
    QDate day;
    QTime time;
    int copy = 1;
    bool safety = false;
};

ArchiveName readArchiveName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^zuqquillet (\\d{4}-\\d{2}-\\d{2}) (\\d{1,2}_\\d{2}_\\d{2})( 恢复前自动备份)?(?: \\((\\d{1,6})\\))?\\.zip$"));
    const QRegularExpressionMatch m = pattern.match(name);
    ArchiveName out;
    if (!m.hasMatch())
        return out;
    // Date and clock time apart: a moment in a daylight-saving gap still orders.
    out.day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    out.time = QTime::fromString(m.captured(2), QStringLiteral("H_mm_ss"));
    out.timed = out.day.isValid() && out.time.isValid();
    out.safety = !m.captured(3).isEmpty();
    out.copy = m.captured(4).isEmpty() ? 1 : m.captured(4).toInt();
    return out;
}

} // namespace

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
    // Newest first by the moment in the name ("10_52_18" before "9_52_06", whose hour has no
    // leading zero), a later copy of the same second before the earlier; names that do not read
    // as a moment come last, by name.
    struct Key {
        ArchiveName read;
        QString name;
    };
    std::vector<Key> keys;
    keys.reserve(result.size());
    for (const QString& name : std::as_const(result))
        keys.push_back({readArchiveName(name), name});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.read.timed != b.read.timed)
            return a.read.timed;
        if (a.read.timed && a.read.day != b.read.day)
            return a.read.day > b.read.day;
        if (a.read.timed && a.read.time != b.read.time)
            return a.read.time > b.read.time;
        if (a.read.timed && a.read.copy != b.read.copy)
            return a.read.copy > b.read.copy;
        return a.name < b.name;
    });
    result.clear();
    for (const Key& k : keys)
        result << k.name;
    return result;
}

QString archiveCaption(const QString& fileName)
{
    const ArchiveName read = readArchiveName(fileName);
    if (!read.timed)
        return fileName;
    QString caption = read.day.toString(QStringLiteral("yyyy-MM-dd ")) + read.time.toString(QStringLiteral("H:mm:ss"));
    if (read.copy > 1)
        caption += QStringLiteral(" (%1)").arg(read.copy);
    if (read.safety)
        caption += QLatin1Char(' ') + kSafetyMark;
    return caption;
}

namespace {

// rescue: a missing data file is left out and one that cannot be read as a database is taken
// as it is, so that whatever the user has now is kept.
QString writeArchive(const QString& dataFolder, const QString& backupFolder, const QString& wanted,
                     const QDateTime& when, bool rescue)
{
    if (backupFolder.isEmpty() || !QFileInfo(backupFolder).isDir())
        throw BackupError(QStringLiteral("备份位置不存在: %1").arg(backupFolder));
    QTemporaryDir copies;
    if (!copies.isValid())
        throw BackupError(QStringLiteral("无法创建临时文件夹: %1").arg(systemError(errno)));
    int taken = 0;
    for (const QString& name : dataFiles()) {
        const QString source = QDir(dataFolder).filePath(name);
        if (rescue && !QFileInfo::exists(source))
            continue;
        try {
            snapshot(source, copies.filePath(name));
        } catch (const BackupError&) {
            QFile::remove(copies.filePath(name));
            if (!rescue || !QFile::copy(source, copies.filePath(name)))
                throw;
        }
        ++taken;
    }
    if (taken == 0)
        return {};

    // A name outside the mask, so a half-written archive is never listed.
    const QString partial =
        QDir(backupFolder)
            .filePath(QStringLiteral(".zuqquillet-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    Litter litter(partial);
    writeZip(partial, QDir(copies.path()), when);
    syncPath(partial, false);
    const QString name = publish(partial, backupFolder, wanted);
    litter.release();
    syncPath(backupFolder, true);
    return name;
}

} // namespace

QString writeBackup(const QString& dataFolder, const QString& backupFolder, const QDateTime& when)
{
    return writeArchive(dataFolder, backupFolder, archiveName(when), when, false);
}

QString writeSafetyArchive(const QString& dataFolder, const QString& backupFolder, const QDateTime& when)
{
    const QString name = archiveName(when).chopped(4) + QStringLiteral(" 恢复前自动备份.zip");
    return writeArchive(dataFolder, backupFolder, name, when, true);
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

Restore::Restore(const QString& archivePath, const QString& dataFolder) : folder_(dataFolder)
{
    if (!QFileInfo(archivePath).isFile())
        throw BackupError(QStringLiteral("备份文件不存在: %1").arg(archivePath));
    int code = 0;
    zip_t* za = zip_open(native(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        throw BackupError(QStringLiteral("无法打开备份文件 %1: %2").arg(archivePath, zipReason(code)));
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
            throw BackupError(QStringLiteral("备份文件 %1 已损坏: %2").arg(archivePath, zipReason(zip_get_error(za))));
        // Refused by what it says before a byte is written; what it turns out to be is held to
        // that below.
        if (st.size > kMaxDataFile)
            throw BackupError(QStringLiteral("备份中的 %1 解压后有 %2，超过数据文件的上限 %3，不是本程序的数据文件")
                                  .arg((st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name) : archivePath,
                                       sizeText(st.size), sizeText(kMaxDataFile)));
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
            throw BackupError(QStringLiteral("备份文件 %1 已损坏: %2").arg(archivePath, zipReason(zip_get_error(za))));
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
            throw BackupError(QStringLiteral("无法在数据文件夹 %1 中写入: %2").arg(folder_, systemError(errno)));
        out.setAutoRemove(false);
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        entry->path = out.fileName();
        entries_.push_back(std::move(entry));

        zip_file_t* zf = zip_fopen_index(za, i, 0);
        if (!zf)
            throw BackupError(QStringLiteral("无法读取备份中的 %1: %2").arg(name, zipReason(zip_get_error(za))));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zf, zip_fclose);
        QByteArray buffer(kChunk, Qt::Uninitialized);
        QByteArray header;
        uLong crc = crc32(0L, Z_NULL, 0);
        zip_uint64_t total = 0;
        zip_int64_t n;
        while ((n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(n));
            total += zip_uint64_t(n);
            // The declared size is at most kMaxDataFile: nothing beyond it is ever written.
            if (total > st.size)
                throw BackupError(QStringLiteral("备份中的 %1 已损坏 (长度不符)").arg(name));
            // A bomb of zeros or anything else that is no database stops at its first bytes.
            if (header.size() < kHeaderSize) {
                header.append(buffer.constData(), qMin<qsizetype>(n, kHeaderSize - header.size()));
                if (header.size() == kHeaderSize)
                    checkHeader(header, st.size, name);
            }
            if (out.write(buffer.constData(), n) != n)
                throw BackupError(
                    QStringLiteral("无法在数据文件夹 %1 中写入: %2").arg(folder_, systemError(errno ? errno : EIO)));
        }
        const QString readReason = zipReason(zip_file_get_error(zf));
        const int closed = zip_fclose(file.release());
        if (n < 0 || closed != 0)
            throw BackupError(QStringLiteral("备份中的 %1 已损坏: %2").arg(name, readReason));
        if (header.size() < kHeaderSize)
            checkHeader(header, st.size, name);
        if (((st.valid & ZIP_STAT_SIZE) && total != st.size) || ((st.valid & ZIP_STAT_CRC) && crc != st.crc))
            throw BackupError(QStringLiteral("备份中的 %1 已损坏 (校验和不符)").arg(name));
        if (!out.flush() || ::fsync(out.handle()) != 0)
            throw BackupError(QStringLiteral("无法在数据文件夹 %1 中写入: %2").arg(folder_, systemError(errno)));
        out.close();
        // Each extracted database is checked on its own thread while the next one is extracted.
        checks.push_back(std::async(std::launch::async, checkDatabase, out.fileName(), name));
    }
    for (auto& check : checks)
        check.get(); // the first problem found is the one reported
    QMap<QString, QString> staged;
    for (const auto& entry : entries_)
        staged.insert(entry->name, entry->path);
    openTogether(staged.value(names::kMainFile), staged.value(names::kPickFile), staged.value(names::kDetailFile));
}

Restore::~Restore() = default;

void Restore::commit()
{
    QList<restorejournal::Staged> files;
    for (const auto& entry : entries_)
        files.append({entry->name, entry->path});
    try {
        restorejournal::replace(folder_, files);
    } catch (const restorejournal::Error& e) {
        throw BackupError(e.message());
    }
    for (const auto& entry : entries_)
        entry->path.clear();
}

} // namespace backup
