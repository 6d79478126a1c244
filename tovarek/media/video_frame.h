#ifndef MEDIA_VIDEO_FRAME_H
#define MEDIA_VIDEO_FRAME_H

#include <memory>

#include <QImage>
#include <QSize>
#include <QtGlobal>

struct AVFrame;

namespace tqav {

// One decoded picture as it travels from the video thread to the filters,
// the capture and the renderer. Copies share the same FFmpeg frame (reference
// counted), so handing a frame to another thread costs nothing; a frame is
// never changed after it was made, a filter makes a new one instead.
// Any thread may use a frame it holds.
class VideoFrame
{
public:
    VideoFrame() = default;
    // Takes a new reference to the buffers of `frame`; the caller keeps its own.
    VideoFrame(const AVFrame *frame, qint64 timestampMs);

    bool isValid() const { return frame_ != nullptr; }
    int width() const;
    int height() const;
    QSize size() const { return QSize(width(), height()); }
    // Presentation time in milliseconds from the start of the file.
    qint64 timestamp() const { return timestampMs_; }
    // The FFmpeg frame (its `format` is an AVPixelFormat); null when invalid.
    const AVFrame *avFrame() const { return frame_.get(); }

    // The picture converted to `format` (RGB32, RGB888 or ARGB32...); a null
    // image when the frame is invalid or cannot be converted.
    QImage toImage(QImage::Format format = QImage::Format_RGB32) const;

private:
    std::shared_ptr<AVFrame> frame_;
    qint64 timestampMs_ = 0;
};

} // namespace tqav

#endif // MEDIA_VIDEO_FRAME_H
