#include "media/latest_frame.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QWidget>

namespace tqav {

LatestFrame::LatestFrame(QWidget *widget)
    : widget_(widget)
{ }

void LatestFrame::put(const VideoFrame &frame)
{
    {
        QMutexLocker lock(&mutex_);
        frame_ = frame;
        ++serial_;
    }
    if (updatePosted_.exchange(true))
        return;
    // The widget belongs to the GUI thread; a queued call is the only safe
    // way to reach it. A pending call dies with the widget.
    QMetaObject::invokeMethod(
        widget_,
        [this] {
            updatePosted_ = false;
            widget_->update();
        },
        Qt::QueuedConnection);
}

VideoFrame LatestFrame::take(quint64 *serial) const
{
    QMutexLocker lock(&mutex_);
    *serial = serial_;
    return frame_;
}

} // namespace tqav
