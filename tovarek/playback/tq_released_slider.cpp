#include "playback/tq_released_slider.h"

#include <QMouseEvent>

TQReleasedSlider::TQReleasedSlider(QWidget *parent)
    : TQSlider(parent)
{ }

void TQReleasedSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit mouseReleased();
    QSlider::mouseReleaseEvent(event);
}
