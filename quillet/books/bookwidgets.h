#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the book dialogs share.
namespace bookwidgets {

// The captions of the book dialogs: 宋体 at 14 pixels.
QFont captionFont();
// A caption at a fixed place; the input it names becomes its buddy, so it is read by that name.
QLabel* caption(QWidget* parent, const char* name, const QString& text, int x, int y, QWidget* buddy = nullptr);
// A single-line input of at most maxLength characters.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const QRect& geometry);
// A dialog button; only the default button answers Enter.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                    bool isDefault = false);

} // namespace bookwidgets
