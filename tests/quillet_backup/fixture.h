#pragma once

#include "findchild.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

namespace backup {
class BackupFrame;
class RestoreFrame;
class ResultFrame;
class SettingsDialog;
class WelcomeFrame;
} // namespace backup

// Builds the files the backup tool works on: quillet's three data files, zip archives of any
// shape, and folder snapshots that show nothing was changed.
namespace fixture {

// Creates zuq_qx_u.dll, zuq_qx_m.dll and zuq_qx_f.dll in folder with quillet's tables; the
// default book is named marker, and records rows are added to qx_ab. mainPrologue runs first
// on the new main file (a pragma that sets how it is made).
void makeDataFiles(const QString& folder, const QString& marker, int records = 0, const QString& mainPrologue = {});
// The name of book 1 in folder's zuq_qx_m.dll (empty when it cannot be read).
QString marker(const QString& folder);

void exec(const QString& database, const QString& sql);
qint64 count(const QString& database, const QString& sql);
// PRAGMA integrity_check, rows joined.
QString integrity(const QString& database);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& content);

struct ZipEntry {
    QString name;
    QByteArray data;
    quint32 unixMode = 0; // 0: libzip's default attributes
};
// Writes a zip with exactly these entries, in this order, names as given.
void writeZip(const QString& path, const QList<ZipEntry>& entries);
// The three data files of folder as zip entries (details, main, pick lists).
QList<ZipEntry> dataEntries(const QString& folder);

// Writes a zip of these entries, each stored as it is, except that the entry named bomb holds
// zeroMiB mebibytes of zeros, deflated (a few kilobytes) and said to be declaredSize bytes long
// (the true size when negative).
void writeZipBomb(const QString& path, const QList<ZipEntry>& entries, const QString& bomb, qint64 zeroMiB,
                  qint64 declaredSize = -1);

// Every file under folder, by relative path, with its content.
QMap<QString, QByteArray> contents(const QString& folder);

// Runs a program to its end; its exit code, or -1 when it could not run.
int run(const QString& program, const QStringList& arguments, const QString& workingFolder,
        QByteArray* output = nullptr);

// The backup tool window's pages and settings dialog, found by object name.
backup::WelcomeFrame* welcomePage(QWidget* main);
backup::BackupFrame* backupPage(QWidget* main);
backup::RestoreFrame* restorePage(QWidget* main);
backup::ResultFrame* resultPage(QWidget* main);
backup::SettingsDialog* settingsDialog(QWidget* main);

} // namespace fixture
