#include "services/tq_click_widget.h"

#include <QDateTime>
#include <QMouseEvent>

tq_clickwidget::tq_clickwidget(QWidget *parent)
    : QWidget(parent)
{ }

qint64 tq_clickwidget::currentSecond() const
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

void tq_clickwidget::mouseReleaseEvent(QMouseEvent *event)
{
    const qint64 now = currentSecond();
    if (event->button() != Qt::LeftButton)
        return;
    // A pause of more than five seconds ends the burst.
    if (lastClickSecond != 0 && now > lastClickSecond + 5) {
        lastClickSecond = 0;
        clickCount = 0;
    }
    ++clickCount;
    lastClickSecond = now;
    if (clickCount >= clicksNeeded) {
        clickCount = 0;
        emit start();
    }
}
