#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

// What the backup tool asks of the outside world, so tests can answer without a screen.
namespace backup {

// The folder chooser; an empty result means the user cancelled.
using FolderChooser = std::function<QString(QWidget* parent, const QString& prompt, const QString& start)>;
void setFolderChooser(FolderChooser chooser); // an empty function restores the system chooser
QString chooseFolder(QWidget* parent, const QString& prompt, const QString& start);

// The moment a backup is named after.
using Clock = std::function<QDateTime()>;
void setClock(Clock clock); // an empty function restores the system clock
QDateTime now();

// How long a restore waits for a running quillet to end after asking it to close.
void setCloseTimeout(int milliseconds);
int closeTimeout();

} // namespace backup
