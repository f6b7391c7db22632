/*
 * Sends program starts and desktop requests through replaceable test hooks kept in function-local
 * statics. startProgram tells the observer first, then starts only a regular executable file,
 * detached, with the data folder as working folder; openUrl and openFolder both go through
 * openWithDesktop.
 */
#include "platform/launcher.h"

#include "platform/datafolder.h"
#include "platform/programfiles.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace launcher {
namespace {
DesktopHook& hook()
{
    static DesktopHook h;
    return h;
}

StartObserver& startObserver()
{
    static StartObserver o;
    return o;
}

bool openWithDesktop(const QUrl& url)
{
    // With a hook set nothing is opened and the request counts as done.
    if (hook()) {
        hook()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}
} // namespace

bool startProgram(const QString& name)
{
    if (startObserver())
        startObserver()(name);
    const QString path = programfiles::program(name);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(path, {}, datafolder::path());
}

bool openUrl(const QUrl& url)
{
    return openWithDesktop(url);
}

bool openFolder(const QString& path)
{
    return openWithDesktop(QUrl::fromLocalFile(path.isEmpty() ? QStringLiteral("/") : path));
}

void setDesktopHook(DesktopHook h)
{
    hook() = std::move(h);
}

void setStartObserver(StartObserver o)
{
    startObserver() = std::move(o);
}

} // namespace launcher
