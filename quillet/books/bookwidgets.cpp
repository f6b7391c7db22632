/*
 * Helpers that create the book dialogs' widgets as children of the given parent, each with an
 * object name and a fixed place, so the dialogs are laid out by absolute positions rather than
 * layouts.
 */
#include "quillet/books/bookwidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace bookwidgets {

QFont captionFont()
{
    QFont f;
    // The families are tried in order, so a system without SimSun falls back to the next one.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    return f;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, int x, int y, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(captionFont());
    l->move(x, y);
    // Sized after the font is set, so the label fits its text in the caption font.
    l->adjustSize();
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const QRect& geometry)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setGeometry(geometry);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry, bool isDefault)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(text);
    b->setGeometry(geometry);
    // With auto-default off, a button taking the focus does not become the Enter target; only
    // setDefault decides that.
    b->setAutoDefault(false);
    b->setDefault(isDefault);
    return b;
}

} // namespace bookwidgets
