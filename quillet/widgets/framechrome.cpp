/*
 * Free functions that build the frames' shared widgets; each creates its widget under the given
 * parent, which then owns it, and returns it for the caller to place.
 */
#include "quillet/widgets/framechrome.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace framechrome {

QLabel* pictureLabel(QWidget* parent, const QString& text, const QString& style)
{
    auto* l = new QLabel(text, parent);
    l->setAccessibleName(text);
    l->setAlignment(Qt::AlignCenter);
    // The caller's style sheet sets the caption's colour and font; only the centring is fixed
    // here.
    l->setStyleSheet(style);
    return l;
}

QWidget* banner(QWidget* parent, const QString& heading, const QString& slogan)
{
    auto* strip = new QWidget(parent);
    // The object name lets the #banner selector paint the gradient on this strip alone, not on its
    // child labels.
    strip->setObjectName(QStringLiteral("banner"));
    strip->setFixedHeight(30);
    strip->setStyleSheet(QStringLiteral("#banner { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                        "stop:0 #4f8fd6, stop:1 #2f6db3); }"));
    auto* row = new QHBoxLayout(strip);
    // Eight-pixel side margins and none above or below; the stretch between the captions pushes
    // the slogan to the right end.
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(pictureLabel(strip, heading, QStringLiteral("color: white; font-size: 16px; font-weight: bold;")));
    row->addStretch(1);
    row->addWidget(pictureLabel(strip, slogan, QStringLiteral("color: #e8f1fb; font-size: 13px;")));
    return strip;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // Strong focus keeps the flat, auto-raised button reachable by Tab and by click.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace framechrome
