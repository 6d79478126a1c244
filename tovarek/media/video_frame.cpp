#include "media/video_frame.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "media/frame_converter.h"

namespace tqav {

VideoFrame::VideoFrame(const AVFrame *frame, qint64 timestampMs)
    : timestampMs_(timestampMs)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    AVFrame *copy = av_frame_alloc();
    if (!copy)
        return;
    if (av_frame_ref(copy, frame) < 0) {
        av_frame_free(&copy);
        return;
    }
    frame_.reset(copy, [](AVFrame *f) { av_frame_free(&f); });
}

int VideoFrame::width() const
{
    return frame_ ? frame_->width : 0;
}

int VideoFrame::height() const
{
    return frame_ ? frame_->height : 0;
}

QImage VideoFrame::toImage(QImage::Format format) const
{
    if (!frame_)
        return QImage();
    // The converter's buffer has room for swscale's block writes past the
    // last row, which a plain QImage lacks.
    FrameConverter converter;
    const QImage image = converter.convert(frame_.get(), size());
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

} // namespace tqav
