#include "platform/inifile.h"

#include "platform/datafolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace ini {
namespace {

QString resolve(const QString& fileName)
{
    return QDir::isAbsolutePath(fileName) ? fileName : datafolder::file(fileName);
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" gives name; anything else gives a null string.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

// Blanks around a value are layout, as in any hand-written INI file. A value whose own blanks
// would be lost that way, or that starts with a quote, is written inside double quotes.
bool needsQuotes(const QString& value)
{
    return value != value.trimmed() || value.startsWith(QLatin1Char('"'));
}

QString unquoted(const QString& raw)
{
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"')))
        return raw.mid(1, raw.size() - 2);
    return raw;
}

bool isKeyLine(const QString& line, const QString& key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = unquoted(line.mid(eq + 1).trimmed());
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString read(const QString& fileName, const QString& section, const QString& key)
{
    bool inSection = false;
    for (const QString& line : readLines(resolve(fileName))) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        QString value;
        if (inSection && isKeyLine(line, key, &value))
            return value;
    }
    return QString(QLatin1String(""));
}

void write(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    const QString path = resolve(fileName);
    QStringList lines = readLines(path);
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw WriteError(QStringLiteral("设置值不能包含换行: %1").arg(key));
    const QString entry =
        key + QLatin1Char('=') + (needsQuotes(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value);

    int sectionStart = -1;
    int sectionEnd = -1; // index after the last line of the section
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            if (sectionStart >= 0)
                break;
            if (sameName(name, section)) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (isKeyLine(lines[i], key, nullptr)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(sectionEnd, entry);
        }
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(QStringLiteral("无法写入设置文件 %1: %2").arg(path, file.errorString()));
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // QSaveFile does not notice a buffer that fails to reach the disk when it commits (a full
    // disk would replace the file with an empty one): push it out and check before renaming.
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw WriteError(QStringLiteral("无法写入设置文件 %1: %2").arg(path, reason));
    }
    if (!file.commit())
        throw WriteError(QStringLiteral("无法写入设置文件 %1: %2").arg(path, file.errorString()));
}

} // namespace ini
