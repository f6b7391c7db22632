#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test case: QUILLET_HOME and the working folder point at
// a fresh temporary folder, which also holds the program files (layouts, verinfo.ini, programs
// started) the code in this process looks for, and the per-user runtime folder (instance lock,
// close channel) is private to it, so cases never meet each other or a real quillet.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& content) const;
    QByteArray readFile(const QString& name) const;

    // Folder of the built executables (quillet, quillet_backup).
    static QString buildDir();
    // Copies a built executable into this folder, where it finds no program files beside it.
    QString installProgram(const QString& name) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldRuntime_;
    QString oldCwd_;
};
