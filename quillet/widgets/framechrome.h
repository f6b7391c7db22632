#pragma once

#include <QString>

class QIcon;
class QLabel;
class QToolButton;
class QWidget;

// The common dress of the main window's frames: banner strip, picture-like captions, toolbar buttons.
namespace framechrome {

// A picture-like caption (heading, tab, strip); the words it shows are its accessible name.
QLabel* pictureLabel(QWidget* parent, const QString& text, const QString& style);
// The 30-pixel blue banner strip with a heading at the left and a slogan at the right.
QWidget* banner(QWidget* parent, const QString& heading, const QString& slogan);
// A flat toolbar button with a 16-pixel icon beside its caption, reachable by Tab.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon);

} // namespace framechrome
