#pragma once

#include <QDate>
#include <QString>

class ExportTable;
class QWidget;

// 导 出 of any grid or report: the file chooser, the writing under a progress dialog, the result.
namespace exchange {

// Asks where to save (Excel workbook or CSV) under the suggested name, then writes the table;
// 取消 in the progress dialog stops it and leaves no file. A file that cannot be written
// throws QuilletError naming it (the general error report). True when the file was written.
bool exportTable(QWidget* parent, const ExportTable& table, const QString& name);

// "<name> 2026-12-12": the name a new export is offered under, without suffix.
QString suggestedName(const QString& name, const QDate& day);

// The folder exports and imports are offered in: the last one used, else the documents folder.
QString lastFolder();
void rememberFolder(const QString& file);

} // namespace exchange
