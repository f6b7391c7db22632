#pragma once

#include <QString>

// The detail lines of one record, as the details window lists them.
namespace detaillist {

// The lines whose record number is exactly this one (so record 1 never shows those of 10 or 11),
// newest first; the record number is its one parameter.
QString statement();

// Reloads the data module's details query with the lines of this record.
void reload(const QString& recordId);

} // namespace detaillist
