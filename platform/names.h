/*
 * Holds the names the two programs share: the instance lock name, the window title, the three data
 * file names, the program names and the backup settings file.
 */
#pragma once

#include <QString>

// Names that both programs must agree on.
namespace names {
inline const QString kInstanceGuard = QStringLiteral("quilletscribbet_zuq");
inline const QString kApplicationTitle = QStringLiteral("Corvane永久免费Quillmate");
// These three are the only data file names the restore journal accepts.
inline const QString kMainFile = QStringLiteral("zuq_qx_m.dll");
inline const QString kPickFile = QStringLiteral("zuq_qx_f.dll");
inline const QString kDetailFile = QStringLiteral("zuq_qx_u.dll");
inline const QString kQuilletProgram = QStringLiteral("quillet");
inline const QString kBackupProgram = QStringLiteral("quillet_backup");
inline const QString kUpdateProgram = QStringLiteral("quillet_update");
inline const QString kBackupSettings = QStringLiteral("backupset.ini");
} // namespace names
