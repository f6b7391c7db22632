#include "quillet/core/systemreason.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace {

struct Known {
    int error;
    const char16_t* chinese;
};

// The failures a person can act on; the others keep the system's text.
const Known kKnown[] = {
    {ENOSPC, u"磁盘空间已满"},
    {EDQUOT, u"超出了磁盘配额"},
    {EROFS, u"磁盘只读"},
    {EACCES, u"没有权限"},
    {EPERM, u"不允许更改这个文件，它可能被设为不可更改"},
    {ENOENT, u"文件或文件夹不存在"},
    {EEXIST, u"文件已存在"},
    {EISDIR, u"这是一个文件夹"},
    {ENOTDIR, u"路径中有一部分不是文件夹"},
    {ENAMETOOLONG, u"文件名太长"},
    {EIO, u"磁盘读写出错"},
    {EBUSY, u"文件正被使用"},
    {ETXTBSY, u"文件正被使用"},
    {EMFILE, u"打开的文件太多"},
    {ENFILE, u"打开的文件太多"},
    {ENOMEM, u"内存不足"},
    {EFBIG, u"文件太大"},
    {ELOOP, u"符号链接层次太多"},
    {ENXIO, u"设备不存在"},
    {ENODEV, u"设备不存在"},
    {EXDEV, u"不能跨磁盘移动"},
    {EINVAL, u"文件名或位置无效"},
    {ESTALE, u"网络文件已失效"},
};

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
    for (const Known& k : kKnown)
        if (k.error == error)
            return withText(QString::fromUtf16(k.chinese), systemText(error));
    return withText(QStringLiteral("系统错误"), systemText(error));
}

QString systemReason(const QString& text)
{
    const QString t = text.trimmed();
    for (const Known& k : kKnown)
        if (t.compare(systemText(k.error), Qt::CaseInsensitive) == 0)
            return withText(QString::fromUtf16(k.chinese), t);
    // Texts of Qt and the libraries that are not strerror's.
    static const struct {
        const char* english;
        const char16_t* chinese;
    } others[] = {
        {"File already exists", u"文件已存在"},
        {"database or disk is full", u"磁盘空间已满"},
        {"attempt to write a readonly database", u"磁盘只读或没有写入权限"},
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
        return withText(QStringLiteral("磁盘空间已满"), engineText);
    case SQLITE_READONLY:
        return withText(QStringLiteral("磁盘只读或没有写入权限"), engineText);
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
