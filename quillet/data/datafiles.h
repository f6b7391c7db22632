#pragma once

#include <QString>
#include <QStringList>

// The three data files in the data folder.
namespace datafiles {

QStringList fileNames();  // main, pick lists, details

// When none of the three exists, creates all three with their tables, the default book and the
// password row. Otherwise every one must exist and be one of our databases; anything else
// throws DataFileError naming the files, and nothing is created or changed.
void prepare(const QString& folder);

}  // namespace datafiles
