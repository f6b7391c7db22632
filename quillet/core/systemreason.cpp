#include "quillet/core/systemreason.h"

#include "platform/systemerror.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace {

// The failures a person can act on, tried against a text; the others keep the system's text.
const int kKnown[] = {ENOSPC, EDQUOT, EROFS,   EACCES, EPERM,  ENOENT, EEXIST, EISDIR, ENOTDIR, ENAMETOOLONG,
                      EIO,    EBUSY,  ETXTBSY, EMFILE, ENFILE, ENOMEM, EFBIG,  ELOOP,  EXDEV};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString withText(const QString& chinese, const QString& text)
{
    return text.isEmpty() || text == chinese ? chinese : QStringLiteral("%1（%2）").arg(chinese, text);
}

} // namespace

QString systemReason(int error)
{
    return systemerror::text(error);
}

QString systemReason(const QString& text)
{
    const QString t = text.trimmed();
    for (const int error : kKnown)
        if (t.compare(systemText(error), Qt::CaseInsensitive) == 0)
            return withText(systemerror::what(error), t);
    // Texts of Qt and the libraries that are not strerror's.
    static const struct {
        const char* english;
        const char16_t* chinese;
    } others[] = {
        {"File already exists", u"同名的文件已经存在"},
        {"Filename refers to a directory", u"那是文件夹而不是文件"},
        {"Unknown error", u"原因不明"},
        {"database or disk is full", u"磁盘空间已满"},
        {"attempt to write a readonly database", u"磁盘是只读的，或没有写入权限"},
        {"disk I/O error", u"磁盘读写出错"},
        {"unable to open database file", u"无法打开数据文件"},
    };
    for (const auto& o : others)
        if (t.compare(QLatin1String(o.english), Qt::CaseInsensitive) == 0)
            return withText(QString::fromUtf16(o.chinese), t);
    if (t.startsWith(QLatin1String("Existing file"), Qt::CaseInsensitive) && t.endsWith(QLatin1String("not writable")))
        return withText(QStringLiteral("原有的文件不可写入"), t);
    if (t.isEmpty())
        return QStringLiteral("原因不明");
    // Already Chinese (a reason of our own): as it is.
    for (QChar c : t)
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return t;
    return withText(QStringLiteral("系统错误"), t);
}

QString databaseReason(int code, const QString& engineText)
{
    // The primary result codes of SQLite that say what a person can do something about.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return withText(QStringLiteral("磁盘空间已满"), engineText); // as an export on a full disk says
    case SQLITE_READONLY:
        return withText(QStringLiteral("磁盘是只读的，或没有写入权限"), engineText);
    case SQLITE_IOERR:
        return withText(QStringLiteral("磁盘读写出错"), engineText);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return withText(QStringLiteral("数据文件正被另一个程序使用"), engineText);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return withText(QStringLiteral("数据文件已损坏"), engineText);
    default:
        return systemReason(engineText);
    }
}
