#pragma once

#include <QString>

// What is installed with the programs: the report layouts (print/), verinfo.ini and the programs
// that quillet starts. Never looked for in the data folder.
namespace programfiles {

// Beside the executable in a build tree (it has print/ there); <prefix>/share/quillmate for an
// installation in <prefix>/bin.
QString folder();
// Absolute path of a file among the program files, such as "print/ab.json".
QString file(const QString& name);
// Absolute path of a program installed with this one.
QString program(const QString& name);

// Tests: program files and programs of their own in this folder; empty restores the default.
void setFolder(const QString& folder);

} // namespace programfiles
