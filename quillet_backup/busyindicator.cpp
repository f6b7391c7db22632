/*
 * Draws twelve spokes around the centre, each with its own opacity; an 80 ms timer that runs only
 * between show and hide advances step_ and repaints, so the pattern turns once every 960 ms.
 */
#include "quillet_backup/busyindicator.h"

#include <QPainter>
#include <QTimer>

namespace backup {
namespace {
constexpr int kSpokes = 12;
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    setFixedSize(48, 48);
    timer_->setInterval(80);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base(0x2e, 0x8b, 0x3a);
    for (int i = 0; i < kSpokes; ++i) {
        QColor color = base;
        // Opacity grows with the distance behind step_: with step_ 0, spoke 0 gets 0.15, spoke 1
        // gets about 0.23, and spoke 11 gets 0.15 + 0.85 = 1.0.
        color.setAlphaF(0.15 + 0.85 * ((i - step_ + kSpokes) % kSpokes) / double(kSpokes - 1));
        painter.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -10), QPointF(0, -20));
        painter.rotate(360.0 / kSpokes);
    }
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

} // namespace backup
