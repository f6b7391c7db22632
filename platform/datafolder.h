#pragma once

#include <QString>

// The user's data folder: the three data files and the settings files the programs write.
namespace datafolder {

// QUILLET_HOME when set, else the application's folder in the user's XDG data folder
// (~/.local/share/quillmate).
QString path();

// Absolute path of a file in the data folder.
QString file(const QString& name);

// Creates the data folder owner-only when it is missing, checks that this user can work in it
// and open every data file there, and makes it the working folder, so bare data file names
// resolve there. Returns an empty text, or a message for the user that names the folder or file
// and what to do; then nothing was created or changed.
QString enter();

// The per-user folder for the instance lock and the close channel: $XDG_RUNTIME_DIR when it is
// owned by this user and closed to others, else quillmate-run in the user's cache folder (made
// 0700). Empty when neither is usable: then there is no lock and no close channel.
QString runtimeFolder();

} // namespace datafolder
