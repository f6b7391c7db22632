/*
 * Replaces data files by staged copies through a synced journal, so that a kill at any point can
 * be finished or undone. replace records each staged file's name and inode and writes the journal.
 * settle then either rolls forward, moving each target's side files and the target aside before
 * renaming the staged copy over it, or rolls back. close removes the journal and then the asides;
 * recover settles a journal left behind, or discards one that does not parse.
 */
#include "platform/restorejournal.h"

#include "platform/names.h"
#include "platform/systemerror.h"
#include "platform/testhooks.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace restorejournal {
namespace {

const QString kJournal = QStringLiteral(".zuqquillet-restore.journal");
const QByteArray kMagic = "zuqquillet-restore 1";
const QString kAside = QStringLiteral(".restore-old-");
// The journals of a data file go aside before the file itself: a journal left beside the new
// file would be played into it on the next open.
const QStringList kSides{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"), QString()};

// One replaced file: the data file name, the staged copy's bare name, and the staged copy's inode,
// which stays with the file through the rename.
struct Entry {
    QString name;
    QString staged; // file name in the folder
    quint64 inode = 0;
};

struct Journal {
    QString token;
    QList<Entry> entries;
};

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return systemerror::text(errno);
}

// 0 when there is nothing (a rename keeps the inode, so it tells where a staged file went).
quint64 inodeOf(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

bool exists(const QString& path)
{
    return inodeOf(path) != 0;
}

void move(const QString& from, const QString& to)
{
    // Each rename first reaches the RestoreStep test point.
    testhooks::reach(testhooks::Point::RestoreStep);
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw Error(QStringLiteral("无法替换 %1: %2").arg(to, systemError()));
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("无法打开 %1: %2").arg(folder, systemError()));
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder.
    if (rc != 0 && error != EINVAL && error != EROFS)
        throw Error(QStringLiteral("无法写入磁盘 %1: %2").arg(folder, systemerror::text(error)));
}

bool isDataFile(const QString& name)
{
    return name == names::kMainFile || name == names::kPickFile || name == names::kDetailFile;
}

void writeJournal(const QString& folder, const Journal& journal)
{
    // The layout is the magic line, the token line, one "name<TAB>staged<TAB>inode" line per
    // entry, then "end", each line ending in a newline.
    QByteArray text = kMagic + '\n' + journal.token.toUtf8() + '\n';
    for (const Entry& e : journal.entries)
        text += e.name.toUtf8() + '\t' + e.staged.toUtf8() + '\t' + QByteArray::number(e.inode) + '\n';
    text += "end\n";
    const QString path = QDir(folder).filePath(kJournal);
    const QString temp = path + QStringLiteral(".new");
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(QStringLiteral("无法在程序文件夹中写入: %1").arg(systemError()));
    // A short write counts as a failure, and the text is synced before the rename, so the journal
    // name only ever points at complete, synced text.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    const QString error = systemError();
    ::close(fd);
    if (!written || ::rename(native(temp).constData(), native(path).constData()) != 0) {
        QFile::remove(temp);
        throw Error(QStringLiteral("无法在程序文件夹中写入: %1").arg(written ? systemError() : error));
    }
    syncFolder(folder);
}

// Only a journal exactly as we write it, naming only our data files and their staged copies.
std::optional<Journal> readJournal(const QString& folder)
{
    QFile file(QDir(folder).filePath(kJournal));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    Journal j;
    // Because of the trailing newline the split ends in an empty line, so the smallest journal has
    // four lines (magic, token, "end" and "") and no entries; one entry makes five.
    if (lines.size() < 4 || lines[0] != kMagic || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
        return std::nullopt;
    j.token = QString::fromUtf8(lines[1]);
    if (j.token.isEmpty() || j.token.contains(QLatin1Char('/')))
        return std::nullopt;
    for (qsizetype i = 2; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3)
            return std::nullopt;
        Entry e{QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), fields[2].toULongLong()};
        // A staged name must look like ".zuq_qx_m.dll.restore-..." for its own data file; an inode
        // field that does not parse reads as 0 and is refused.
        if (!isDataFile(e.name) || e.inode == 0 || e.staged.contains(QLatin1Char('/')) ||
            !e.staged.startsWith(QLatin1Char('.') + e.name + QStringLiteral(".restore-")))
            return std::nullopt;
        j.entries << e;
    }
    return j;
}

QString asideOf(const QString& path, const Journal& j)
{
    return path + kAside + j.token;
}

void rollForward(const QString& folder, const Journal& j)
{
    const QDir dir(folder);
    for (const Entry& e : j.entries) {
        const QString staged = dir.filePath(e.staged);
        const QString target = dir.filePath(e.name);
        if (inodeOf(staged) != e.inode)
            continue; // in place already
        for (const QString& side : kSides) {
            if (!exists(target + side))
                continue;
            QString aside = asideOf(target + side, j);
            // Only when someone wrote a new file in between: keep both.
            if (exists(aside))
                aside += QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8);
            move(target + side, aside);
        }
        // The staged copy keeps its inode under the target name, which is how settle and rollBack
        // recognise it later.
        move(staged, target);
    }
    syncFolder(folder);
}

void rollBack(const QString& folder, const Journal& j)
{
    const QDir dir(folder);
    // Undoes entries in reverse order. A target that carries the recorded inode is the staged copy
    // moved in, so it goes back to its staged name before the old file and its side files return
    // from aside.
    for (auto it = j.entries.rbegin(); it != j.entries.rend(); ++it) {
        const QString target = dir.filePath(it->name);
        if (inodeOf(target) == it->inode)
            move(target, dir.filePath(it->staged));
        for (const QString& side : kSides) {
            // A side file is put back only where its name is free, so nothing written since is
            // overwritten.
            if (exists(asideOf(target + side, j)) && !exists(target + side))
                move(asideOf(target + side, j), target + side);
        }
    }
    syncFolder(folder);
}

void sweepAsides(const QString& folder, const QString& token)
{
    const QDir dir(folder);
    for (const QString& name : {names::kMainFile, names::kPickFile, names::kDetailFile}) {
        // For example "zuq_qx_m.dll*.restore-old-abcd1234*" catches the side files and the names
        // given a random suffix; with an empty token it catches the asides of any token.
        const QString pattern = name + QStringLiteral("*") + kAside + token + QStringLiteral("*");
        for (const QString& old : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(old));
    }
}

void close(const QString& folder, const Journal& j, bool dropStaged)
{
    testhooks::reach(testhooks::Point::RestoreStep);
    // The journal is removed and synced away before any aside is deleted, because while a journal
    // exists the old files must stay for a roll back.
    if (!QFile::remove(QDir(folder).filePath(kJournal)))
        throw Error(QStringLiteral("无法删除 %1").arg(QDir(folder).filePath(kJournal)));
    syncFolder(folder);
    sweepAsides(folder, j.token);
    if (dropStaged) {
        for (const Entry& e : j.entries) {
            const QString staged = QDir(folder).filePath(e.staged);
            if (inodeOf(staged) == e.inode)
                QFile::remove(staged);
        }
    }
}

// Forward when every staged file is still there or in place; back otherwise.
Outcome settle(const QString& folder, const Journal& j)
{
    const QDir dir(folder);
    const bool complete = std::all_of(j.entries.begin(), j.entries.end(), [&](const Entry& e) {
        return inodeOf(dir.filePath(e.staged)) == e.inode || inodeOf(dir.filePath(e.name)) == e.inode;
    });
    if (complete) {
        try {
            rollForward(folder, j);
            close(folder, j, false);
            return Outcome::Finished;
        } catch (const Error&) {
            rollBack(folder, j);
            close(folder, j, true);
            throw;
        }
    }
    // A staged copy that vanished means the step cannot finish, so the old files come back and the
    // remaining staged copies are deleted.
    rollBack(folder, j);
    close(folder, j, true);
    return Outcome::Undone;
}

} // namespace

void replace(const QString& folder, const QList<Staged>& files)
{
    Journal j;
    // The token is the first 8 hex digits of a random UUID; it ties the aside names to this
    // journal.
    j.token = QUuid::createUuid().toString(QUuid::Id128).left(8);
    for (const Staged& s : files) {
        // Every staged copy must exist before the journal is written. Only its bare file name is
        // recorded, so it must lie in folder.
        const quint64 inode = inodeOf(s.stagedPath);
        if (inode == 0)
            throw Error(QStringLiteral("找不到 %1").arg(s.stagedPath));
        j.entries << Entry{s.name, QFileInfo(s.stagedPath).fileName(), inode};
    }
    writeJournal(folder, j);
    if (settle(folder, j) == Outcome::Undone)
        throw Error(QStringLiteral("数据文件未能全部替换，原来的数据已放回"));
}

Outcome recover(const QString& folder)
{
    const std::optional<Journal> j = readJournal(folder);
    if (!j) {
        // Not ours, or cut short before it was complete: it never governed a rename.
        QFile::remove(QDir(folder).filePath(kJournal));
        QFile::remove(QDir(folder).filePath(kJournal + QStringLiteral(".new")));
        // Old files left by a kill after a finished step.
        sweepAsides(folder, QString());
        return Outcome::Nothing;
    }
    return settle(folder, *j);
}

} // namespace restorejournal
