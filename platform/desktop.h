#pragma once

#include <QString>

// How the programs present themselves to the desktop.
namespace desktop {

// Window icon and desktop entry of the program (kQuilletProgram or kBackupProgram), so the task
// bar shows the icon and name of its menu entry. Needs the icons resource of the executable.
void identify(const QString& program);

// The desktop entry's name (without .desktop) of a program.
QString entryName(const QString& program);

// A failure that stops the program at start also goes to standard error, for a start from a
// terminal or the desktop's log.
void reportStartFailure(const QString& message);

} // namespace desktop
