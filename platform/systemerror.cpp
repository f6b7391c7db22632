/*
 * Turns an errno value into a short Chinese phrase for the user, followed by the system's own
 * message.
 */
#include "platform/systemerror.h"

#include <cerrno>
#include <cstring>

namespace systemerror {

QString what(int error)
{
    QString what;
    // Related codes share one phrase, such as EACCES and EPERM, or ENOSPC and EDQUOT; any other
    // code, including 0, falls to the default with its number.
    switch (error) {
    case EACCES:
    case EPERM:
        what = QStringLiteral("没有权限");
        break;
    case EROFS:
        what = QStringLiteral("磁盘是只读的");
        break;
    case ENOSPC:
    case EDQUOT:
        what = QStringLiteral("磁盘已满");
        break;
    case EEXIST:
        what = QStringLiteral("同名的文件已经存在");
        break;
    case ENOENT:
        what = QStringLiteral("文件或文件夹不存在");
        break;
    case ENOTDIR:
        what = QStringLiteral("路径中有一项不是文件夹");
        break;
    case EISDIR:
        what = QStringLiteral("那是文件夹而不是文件");
        break;
    case EIO:
        what = QStringLiteral("磁盘读写出错");
        break;
    case EBUSY:
    case ETXTBSY:
        what = QStringLiteral("文件正被占用");
        break;
    case EMFILE:
    case ENFILE:
        what = QStringLiteral("打开的文件太多");
        break;
    case ENOMEM:
        what = QStringLiteral("内存不足");
        break;
    case ENAMETOOLONG:
        what = QStringLiteral("文件名太长");
        break;
    case ELOOP:
        what = QStringLiteral("链接层数太多");
        break;
    case EXDEV:
        what = QStringLiteral("不在同一个磁盘上");
        break;
    case EFBIG:
        what = QStringLiteral("文件太大");
        break;
    default:
        what = QStringLiteral("系统错误 %1").arg(error);
        break;
    }
    return what;
}

QString text(int error)
{
    // The system text is converted from the local 8-bit encoding and placed in full-width
    // parentheses after the phrase, for example what(EROFS) followed by strerror(EROFS).
    return QStringLiteral("%1（%2）").arg(what(error), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace systemerror
