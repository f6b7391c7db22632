#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

// Putting several checked files in place of the data files as one step that survives a kill.
// Before the first rename a journal naming the staged files is written and synced; whoever
// next holds quillet's instance guard (quillet at start, the backup tool) finishes the step,
// or undoes it when a staged file is gone.
namespace restorejournal {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

struct Staged {
    QString name;       // a data file name, e.g. zuq_qx_m.dll
    QString stagedPath; // a checked copy in the same folder, synced
};

// Replaces the named files of folder by their staged copies, dropping journals of the old
// files. The caller holds the instance guard. Throws when the files could not be replaced;
// the old ones are back in place then.
void replace(const QString& folder, const QList<Staged>& files);

enum class Outcome { Nothing, Finished, Undone };

// Finishes or undoes a step that a kill interrupted. The caller holds the instance guard.
// Throws when neither can be done (the journal stays for the next try).
Outcome recover(const QString& folder);

} // namespace restorejournal
