/*
 * Installs one application-wide event filter that turns a plain Return or Enter on a focused,
 * enabled button into a click of that button.
 */
#include "platform/returnkey.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace returnkey {
namespace {

// Works on the widgets through their meta-objects, so this library needs no Widgets module.
class Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the keypad modifier is allowed, so Ctrl+Return and similar keys keep their usual
        // meaning.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (!watched->inherits("QAbstractButton") || watched->inherits("QCheckBox") ||
            watched->inherits("QRadioButton") || !watched->property("focus").toBool() ||
            !watched->property("enabled").toBool())
            return false;
        // An auto-repeated key is swallowed without a click, so holding Return clicks once and the
        // dialog never sees the repeats.
        if (!key->isAutoRepeat())
            QMetaObject::invokeMethod(watched, "click");
        return true;
    }
};

} // namespace

void pressFocusedButtons(QCoreApplication* app)
{
    static const char* const kName = "returnPressesFocusedButton";
    // The filter's object name marks it, so a second call finds it and returns.
    if (app->findChild<Filter*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new Filter(app);
    filter->setObjectName(QString::fromLatin1(kName));
    app->installEventFilter(filter);
}

} // namespace returnkey
