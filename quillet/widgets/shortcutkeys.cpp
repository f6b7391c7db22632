#include "quillet/widgets/shortcutkeys.h"

#include "quillet/shell/handler.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QStringList>

namespace shortcutkeys {

QString tooltip(const QString& caption, const QList<QKeySequence>& keys)
{
    QStringList names;
    for (const QKeySequence& k : keys)
        names << k.toString(QKeySequence::PortableText);
    return QStringLiteral("%1（%2）").arg(caption.simplified(), names.join(QStringLiteral("、")));
}

void bind(QAbstractButton* button, const QList<QKeySequence>& keys, QWidget* scope, const std::function<void()>& after)
{
    QWidget* owner = scope ? scope : button;
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, owner);
        shortcut->setContext(Qt::WindowShortcut);
        onSignal(shortcut, &QShortcut::activated, button, [button, after] {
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
