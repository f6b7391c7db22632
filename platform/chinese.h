#pragma once

class QCoreApplication;

// Qt's own texts and formats (dialog buttons, print, preview and folder dialogs, calendars) in
// Chinese whatever language the system is set to: every caption the user reads is Chinese.
namespace chinese {

// Call once, right after the application object exists and before any widget is made.
void install(QCoreApplication& app);

} // namespace chinese
