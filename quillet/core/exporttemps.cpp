#include "quillet/core/exporttemps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace exporttemps {

namespace {

QString& journal()
{
    static QString path;
    return path;
}

QStringList noted()
{
    QFile f(journal());
    if (journal().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty())
            out << QString::fromUtf8(line);
    return out;
}

void write(const QStringList& prefixes)
{
    if (journal().isEmpty())
        return;
    if (prefixes.isEmpty()) {
        QFile::remove(journal());
        return;
    }
    QSaveFile f(journal());
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const QString& p : prefixes)
        f.write(p.toUtf8() + '\n');
    f.commit();
}

// The temporary files of one prefix: the prefix and six characters, as QTemporaryFile names them.
void removeAll(const QString& prefix)
{
    const qsizetype slash = prefix.lastIndexOf(u'/');
    QDir dir(prefix.left(slash + 1));
    const QString name = prefix.mid(slash + 1);
    // Compared by hand: a file name may hold what a name filter would take as a pattern.
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (file.size() == name.size() + 6 && file.startsWith(name))
            dir.remove(file);
}

} // namespace

void setJournal(const QString& path)
{
    journal() = path;
}

QString prefixFor(const QString& target)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath()).filePath(QStringLiteral(".%1.").arg(info.fileName()));
}

void sweep(const QString& target)
{
    const QStringList prefixes = noted();
    for (const QString& p : prefixes)
        removeAll(p);
    if (!target.isEmpty())
        removeAll(prefixFor(target));
    if (!prefixes.isEmpty())
        write({});
}

Noted::Noted(const QString& target) : prefix_(prefixFor(target))
{
    if (journal().isEmpty())
        return;
    // Appended and on the disk before the temporary file exists: a kill can come at any moment.
    const int fd = ::open(QFile::encodeName(journal()).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray line = prefix_.toUtf8() + '\n';
    if (::write(fd, line.constData(), size_t(line.size())) == line.size())
        ::fsync(fd);
    ::close(fd);
}

Noted::~Noted()
{
    QStringList prefixes = noted();
    if (prefixes.removeOne(prefix_))
        write(prefixes);
}

} // namespace exporttemps
