/*
 * Keeps the whole text in full_ and shows only a fitted copy: setFullText, resizes and font or
 * style changes each call elide, which cuts full_ to the contents width. Both size hints come from
 * full_, not from the shown text.
 */
#include "quillet/widgets/elidedlabel.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text)
{
    full_ = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // The preferred width fits the whole text plus margins and two spare pixels, so a label given
    // its hint shows no ellipsis.
    return {fm.horizontalAdvance(full_) + m.left() + m.right() + 2, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // The least width is three ellipsis widths, or the whole text's width when that is narrower.
    const int least = std::min(fm.horizontalAdvance(full_), fm.horizontalAdvance(QStringLiteral("…")) * 3);
    return {least + m.left() + m.right(), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    const QString shown = QFontMetrics(font()).elidedText(full_, Qt::ElideRight, contentsRect().width());
    // Setting only on change spares a setText on every resize that leaves the shown text as it
    // was.
    if (shown != text())
        setText(shown);
}
