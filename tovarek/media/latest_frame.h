#ifndef MEDIA_LATEST_FRAME_H
#define MEDIA_LATEST_FRAME_H

#include <atomic>

#include <QMutex>

#include "media/video_frame.h"

class QWidget;

namespace tqav {

// The newest frame handed to a widget renderer, between the video thread
// (put) and the widget's paint (take), and the update that shows it.
class LatestFrame
{
public:
    // `widget` owns this object and is the one to repaint.
    explicit LatestFrame(QWidget *widget);
    LatestFrame(const LatestFrame &) = delete;
    LatestFrame &operator=(const LatestFrame &) = delete;

    // Video thread: keeps `frame` and asks the widget for a paint. Only one
    // update is pending at a time, so frames that arrive faster than the GUI
    // paints never pile up updates.
    void put(const VideoFrame &frame);
    // GUI thread: the newest frame and its serial (counts the frames put, so
    // a paint can tell a new frame from one it already converted).
    VideoFrame take(quint64 *serial) const;

private:
    QWidget *widget_;
    mutable QMutex mutex_;
    VideoFrame frame_;
    quint64 serial_ = 0;
    std::atomic<bool> updatePosted_ {false};
};

} // namespace tqav

#endif // MEDIA_LATEST_FRAME_H
