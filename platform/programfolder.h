#pragma once

#include <QString>

namespace programfolder {

// The folder of the executable, or the one named by QUILLET_HOME when set.
QString path();

// Absolute path of a file in the program folder.
QString file(const QString& name);

// Makes the program folder the working folder, so bare data file names resolve there.
// Returns false when the folder cannot be entered.
bool enter();

// The per-user folder for the instance lock and the close channel: $XDG_RUNTIME_DIR when it is
// owned by this user and closed to others, else quillmate-run in the user's cache folder (made
// 0700). Empty when neither is usable: then there is no lock and no close channel.
QString runtimeFolder();

} // namespace programfolder
