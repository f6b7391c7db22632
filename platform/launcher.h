#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Starting the programs installed with this one and handing addresses and folders to the desktop.
// Failures are not reported to the user; the return values are for callers that care.
namespace launcher {

// Starts the program with this bare name from the program files, detached, no arguments, in the
// data folder.
bool startProgram(const QString& name);
// Opens an address in the user's web browser.
bool openUrl(const QUrl& url);
// Opens a folder in the user's file manager.
bool openFolder(const QString& path);

// Tests observe what would be handed to the desktop instead of opening it.
using DesktopHook = std::function<void(const QUrl&)>;
void setDesktopHook(DesktopHook hook);
// Tests learn of every start asked for, whether or not the program could be started; the program
// is still started.
using StartObserver = std::function<void(const QString& name)>;
void setStartObserver(StartObserver observer);

} // namespace launcher
