#include "services/q_progress_indicator.h"

#include <QPainter>
#include <QPaintEvent>
#include <QSizePolicy>
#include <QTimerEvent>

QProgressIndicator::CapsuleGeometry QProgressIndicator::capsuleGeometry(int side)
{
    // Integer conversions truncate toward zero, as the drawing expects.
    const int outerRadius = int((side - 1) * 0.5);
    const int innerRadius = int((side - 1) * 0.5 * 0.6);
    const int capsuleHeight = outerRadius - innerRadius;
    const int capsuleWidth = int(capsuleHeight * 0.35);
    const int capsuleRadius = capsuleWidth / 2;
    const QRect capsule(int(-capsuleWidth * 0.5), -(innerRadius + capsuleHeight), capsuleWidth, capsuleHeight);
    return {outerRadius, innerRadius, capsule, capsuleRadius};
}

QProgressIndicator::QProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(50, 50);
    setFocusPolicy(Qt::NoFocus);
}

QSize QProgressIndicator::sizeHint() const
{
    return QSize(20, 20);
}

int QProgressIndicator::heightForWidth(int w) const
{
    return w;
}

void QProgressIndicator::startTimerWithDelay()
{
    // startTimer answers 0 when it cannot start one (a negative delay);
    // the spinner then stays stopped rather than claim to turn.
    const int id = startTimer(delay);
    timerId = id != 0 ? id : -1;
}

void QProgressIndicator::startAnimation()
{
    angle = 0;
    if (timerId == -1)
        startTimerWithDelay();
}

void QProgressIndicator::stopAnimation()
{
    if (timerId != -1)
        killTimer(timerId);
    timerId = -1;
    update();
}

void QProgressIndicator::setAnimationDelay(int ms)
{
    const bool wasRunning = timerId != -1;
    if (wasRunning) {
        killTimer(timerId);
        timerId = -1;
    }
    delay = ms;
    if (wasRunning)
        startTimerWithDelay();
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    displayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(const QColor &color)
{
    capsuleColor = color;
    update();
}

void QProgressIndicator::timerEvent(QTimerEvent *)
{
    angle = (angle + 30) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!displayedWhenStopped && !isAnimated())
        return;

    const CapsuleGeometry geometry = capsuleGeometry(qMin(width(), height()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        QColor shade = capsuleColor;
        shade.setAlphaF(1.0 - i / 12.0);
        painter.setBrush(shade);
        painter.save();
        painter.translate(rect().center());
        painter.rotate(angle - 30 * i);
        painter.drawRoundedRect(geometry.capsule, geometry.cornerRadius, geometry.cornerRadius, Qt::AbsoluteSize);
        painter.restore();
    }
}
