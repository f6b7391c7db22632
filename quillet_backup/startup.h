#pragma once

namespace backup {

// The whole program: application, look, main window and settings dialog, message loop.
int runBackupTool(int& argc, char** argv);

// The light blue look of every control (the skin data module of the original design).
void applyLook();

} // namespace backup
