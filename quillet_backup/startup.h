#pragma once

#include <QApplication>

namespace backup {

class MainWindow;

// The backup tool's application: its name, Qt's own texts in Chinese and the tool's look, set
// before any window exists.
class BackupApplication : public QApplication {
    Q_OBJECT
public:
    BackupApplication(int& argc, char** argv);
};

// The whole program: application, look, main window and settings dialog, message loop.
int runBackupTool(int& argc, char** argv);

// Finishes or undoes a restore that a kill interrupted, unless quillet runs (it has done so at
// its start), and shows the outcome on the end page.
void finishInterruptedRestore(MainWindow& main);

// The light blue look of every control (the skin data module of the original design).
void applyLook();

} // namespace backup
