#include "quillet/core/csvimport.h"

#include "quillet/core/errors.h"
#include "quillet/core/systemreason.h"
#include "quillet/core/workbookread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>

// Reading a file to import, apart from the CSV parser: the parser's fuzzer builds without the
// workbook readers.
namespace csvimport {

namespace {

// What kind of thing a path names that is no regular file.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("文件夹");
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("设备");
    return QStringLiteral("特殊文件");
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

} // namespace

File readFile(const QString& path, Encoding encoding)
{
    return *readFile(path, encoding, ReadProgress());
}

std::optional<File> readFile(const QString& path, Encoding encoding, const ReadProgress& progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto failed = [&](const QString& what, int error) {
        return QuilletError(QStringLiteral("无法导入文件“%1”：%2，%3。").arg(shown, what, systemReason(error)));
    };
    auto notRegular = [&](mode_t mode) {
        return QuilletError(QStringLiteral("无法导入“%1”：它不是普通文件，而是%2。请选择一个 CSV 文件或 Excel 工作簿。")
                                .arg(shown, kindOf(mode)));
    };
    // A device is not even opened (opening some does something); what the path names is checked
    // again once open, as it may have been replaced in between.
    const QByteArray encoded = QFile::encodeName(path);
    if (struct stat first{}; ::stat(encoded.constData(), &first) == 0 && !S_ISREG(first.st_mode))
        throw notRegular(first.st_mode);
    // Opened without waiting: opening a named pipe for reading would wait for a writer for good.
    Fd f;
    f.fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f.fd < 0)
        throw failed(QStringLiteral("无法打开"), errno);
    struct stat before {};
    if (::fstat(f.fd, &before) != 0)
        throw failed(QStringLiteral("无法读取"), errno);
    if (!S_ISREG(before.st_mode))
        throw notRegular(before.st_mode);
    if (before.st_size > kMaxFileBytes)
        throw QuilletError(QStringLiteral("文件“%1”超过 %2 MB，无法导入。").arg(shown).arg(kMaxFileBytes >> 20));
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    const qint64 size = before.st_size;
    auto changed = [&] {
        return QuilletError(QStringLiteral("无法导入文件“%1”：文件在读取时被修改。请等它写完后再导入。").arg(shown));
    };
    // Into a buffer of the file's size, a piece at a time between the progress calls: a large
    // file is neither copied nor regrown. One byte more tells a file that grew.
    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    constexpr qint64 kPiece = 1 << 20;
    qint64 got = 0;
    if (progress && !progress(0, size))
        return std::nullopt;
    while (got < bytes.size()) {
        const ssize_t n = ::read(f.fd, bytes.data() + got, size_t(std::min<qint64>(kPiece, bytes.size() - got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw failed(QStringLiteral("读取时出错"), errno);
        if (n == 0)
            break;
        got += n;
        if (progress && !progress(std::min(got, size), size))
            return std::nullopt;
    }
    struct stat after {};
    if (got != size || ::fstat(f.fd, &after) != 0 || !sameFile(before, after))
        throw changed();
    // The file at the path may have been replaced while this one was read.
    struct stat now {};
    if (::stat(encoded.constData(), &now) == 0 && !sameFile(before, now))
        throw changed();
    bytes.truncate(qsizetype(got));
    // A workbook is told by its bytes, not by its name (a saved statement is often renamed).
    const Format format = workbook::recognise(bytes, QFileInfo(path).fileName());
    if (format != Format::Csv) {
        const workbook::KeepGoing keepGoing = [&] { return !progress || progress(size, size); };
        return format == Format::Xlsx ? workbook::readXlsx(bytes, shown, keepGoing)
                                      : workbook::readXls(bytes, shown, keepGoing);
    }
    File file = parse(std::move(bytes), encoding);
    if (progress && !progress(size, size))
        return std::nullopt;
    return file;
}

} // namespace csvimport
