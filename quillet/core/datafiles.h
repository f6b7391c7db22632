#pragma once

#include <QString>
#include <QStringList>

// The three data files in the data folder.
namespace datafiles {

QStringList fileNames(); // main, pick lists, details

// Finishes a first start that a kill interrupted. When none of the three exists, creates all
// three with their tables, the default book and the password row. Otherwise every one must exist and be one of our
// databases (tables and columns), and a journal left by a crash is rolled back; anything else throws DataFileError
// naming the files in Chinese, and nothing is created.
void prepare(const QString& folder);

} // namespace datafiles
