/*
 * Two ways to give a button keys: bindInInput filters key events on one input, so only there do
 * the keys press the button, and bind creates window-wide QShortcuts. Both set the button's
 * tooltip from its caption, or its accessible name when the caption is empty, followed by its
 * keys.
 */
#include "quillet/widgets/shortcutkeys.h"

#include "quillet/common/handler.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QShortcut>
#include <QStringList>

namespace shortcutkeys {

namespace {

class InputKeys : public QObject {
public:
    InputKeys(QWidget* input, QAbstractButton* button, const QList<QKeySequence>& keys)
        : QObject(input), button_(button), keys_(keys)
    {
        input->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ShortcutOverride arrives before a shortcut is matched; accepting it makes the key come
        // to the input as a KeyPress instead of firing a window shortcut.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The arrow keys of a keypad carry its modifier; Alt+Down is the same key.
            const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
            if (keys_.contains(pressed)) {
                // Taken before any window shortcut of the same key, and pressed once.
                if (event->type() == QEvent::KeyPress && button_->isEnabled())
                    button_->click();
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
    QList<QKeySequence> keys_;
};

} // namespace

QList<QKeySequence> dropDownKeys()
{
    // F4 and Alt+Down, the keys that open a drop-down.
    return {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)};
}

void bindInInput(QWidget* input, QAbstractButton* button, const QList<QKeySequence>& keys)
{
    new InputKeys(input, button, keys);
    // No focus for the button keeps focus in the input, whose filter holds the keys.
    button->setFocusPolicy(Qt::NoFocus);
    const QString caption = button->text().isEmpty() ? button->accessibleName() : button->text();
    button->setToolTip(tooltip(caption, keys));
    // The input's accessible description names the button and its keys, since the button is out of
    // the Tab order.
    input->setAccessibleDescription(tooltip(caption, keys));
}

QString tooltip(const QString& caption, const QList<QKeySequence>& keys)
{
    QStringList names;
    for (const QKeySequence& k : keys)
        names << k.toString(QKeySequence::PortableText);
    // Example: caption Open with F4 and Alt+Down gives Open（F4、Alt+Down）; simplified folds runs of
    // whitespace in the caption.
    return QStringLiteral("%1（%2）").arg(caption.simplified(), names.join(QStringLiteral("、")));
}

void bind(QAbstractButton* button, const QList<QKeySequence>& keys, QWidget* scope, const std::function<void()>& after)
{
    // Without a scope the shortcuts are owned by the button and act in its window.
    QWidget* owner = scope ? scope : button;
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, owner);
        shortcut->setContext(Qt::WindowShortcut);
        onSignal(shortcut, &QShortcut::activated, button, [button, after] {
            // A disabled button ignores its keys, and after runs only following a click.
            if (!button->isEnabled())
                return;
            button->click();
            if (after)
                after();
        });
    }
    const QString caption = button->text().isEmpty() ? button->accessibleName() : button->text();
    button->setToolTip(tooltip(caption, keys));
}

} // namespace shortcutkeys
