#pragma once

#include <QIcon>
#include <QString>

// The program's look: one style sheet and a Chinese font for the whole application, and the
// pictures of the shell, kept as SVG in the program's resources.
namespace appearance {

// Applies the style sheet and font to the application; later calls change nothing.
void apply();

// A picture of the shell by its base name ("ledger", "lock", ...).
QIcon icon(const QString& name);
QString iconPath(const QString& name);

} // namespace appearance
