/*
 * Holds process-wide replacements that tests can install for the folder chooser, the clock and the
 * close timeout. Each sits in a function-local static that starts empty, or at 15000 ms for the
 * timeout, so the real dialog and clock serve until a setter changes them.
 */
#include "quillet_backup/seams.h"

#include <QFileDialog>

namespace backup {
namespace {

FolderChooser& folderChooser()
{
    static FolderChooser chooser;
    return chooser;
}

Clock& clock()
{
    static Clock c;
    return c;
}

int& timeout()
{
    static int ms = 15000;
    return ms;
}

} // namespace

void setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

QString chooseFolder(QWidget* parent, const QString& prompt, const QString& start)
{
    // An empty std::function tests false, so clearing the chooser falls through to the dialog
    // below.
    if (folderChooser())
        return folderChooser()(parent, prompt, start);
    // Qt's own chooser: a desktop's native one speaks the system language, not Chinese.
    return QFileDialog::getExistingDirectory(parent, prompt, start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

void setClock(Clock c)
{
    clock() = std::move(c);
}

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setCloseTimeout(int milliseconds)
{
    timeout() = milliseconds;
}

int closeTimeout()
{
    return timeout();
}

} // namespace backup
