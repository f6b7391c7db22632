#pragma once

#include <QKeySequence>
#include <QList>

#include <functional>

class QAbstractButton;
class QWidget;

namespace shortcutkeys {

// Keys that press a button exactly as a click does (nothing while it is disabled), named in its
// tooltip after the caption, so the mouse, the keys and a screen reader's description agree.
// The keys work while scope is shown in the active window (the button itself when no scope is
// given: a button of a hidden frame does not take keys). after runs once the button was pressed.
void bind(QAbstractButton* button, const QList<QKeySequence>& keys, QWidget* scope = nullptr,
          const std::function<void()>& after = {});

// Keys pressed in an input that press its button, a button kept out of the Tab chain (a pick
// button beside the input): named in the button's tooltip and in the input's description, so
// the keyboard and a screen reader reach what the mouse reaches.
void bindInInput(QWidget* input, QAbstractButton* button, const QList<QKeySequence>& keys);

// The keys that open an input's pick list or calendar: F4 and Alt+Down.
QList<QKeySequence> dropDownKeys();

// "修改选中（F2、Return）": the caption and the keys as they are written in the usage guide.
QString tooltip(const QString& caption, const QList<QKeySequence>& keys);

} // namespace shortcutkeys
