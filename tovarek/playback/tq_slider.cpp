#include "playback/tq_slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

TQSlider::TQSlider(QWidget *parent)
    : QSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
}

int TQSlider::pick(const QPoint &point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

int TQSlider::pixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    int lowest;
    int highest;
    if (orientation() == Qt::Horizontal) {
        const int handleLength = handle.width();
        lowest = groove.left();
        highest = groove.right() - handleLength + 1;
    } else {
        const int handleLength = handle.height();
        lowest = groove.top();
        highest = groove.bottom() - handleLength + 1;
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - lowest, highest - lowest, option.upsideDown);
}

void TQSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (handle.contains(event->pos())) {
        QSlider::mousePressEvent(event);
        return;
    }
    // Jump so that the handle's centre lands under the click, instead of
    // paging toward it.
    event->accept();
    const QPoint centreOffset = handle.center() - handle.topLeft();
    setSliderPosition(pixelPosToRangeValue(pick(event->pos() - centreOffset)));
    // No page repetition while the button is held.
    setRepeatAction(QAbstractSlider::SliderNoAction, 500, 50);
    emit sliderPressed();
}

void TQSlider::wheelEvent(QWheelEvent *event)
{
    // Swallowed: a scroll over the window must never seek or change the
    // volume or speed by accident, nor scroll a parent.
    event->accept();
}
