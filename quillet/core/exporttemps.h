#pragma once

#include <QString>

// The temporary files an export writes beside its file until it is complete (.账本.xlsx.Ab12Cd).
// A kill leaves one behind; each is noted in a journal in the data folder before it is made, so
// the next start or export removes what a killed one left, wherever it went.
namespace exporttemps {

// Where the journal lives; none when empty (then only the folder of an export is swept).
void setJournal(const QString& path);

// The prefix of the temporary files of an export to `target`: ".<name>." in its folder.
QString prefixFor(const QString& target);

// Removes the temporary files of exports that did not end: those the journal names, and those of
// earlier exports to `target` when given. The journal is emptied.
void sweep(const QString& target = {});

// Notes an export's temporary files in the journal from construction until destruction, when they
// are gone (removed, or renamed to the file).
class Noted {
public:
    explicit Noted(const QString& target);
    ~Noted();
    Noted(const Noted&) = delete;
    Noted& operator=(const Noted&) = delete;

private:
    QString prefix_;
};

} // namespace exporttemps
