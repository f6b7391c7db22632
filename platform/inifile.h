#pragma once

#include <QString>

#include <stdexcept>

// Plain INI settings files in the data folder. A missing file, section or key reads as the
// empty text; values read back exactly as written: one with outer blanks or a leading quote is
// kept in double quotes in the file, everything else is written as it is.
namespace ini {

class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// fileName is relative to the data folder unless absolute.
QString read(const QString& fileName, const QString& section, const QString& key);

// Writes one value, keeping every other line of the file. The file is replaced atomically;
// a failure throws WriteError and leaves the old file as it was. A value cannot hold a line break.
void write(const QString& fileName, const QString& section, const QString& key, const QString& value);

} // namespace ini
