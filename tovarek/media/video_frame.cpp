#include "media/video_frame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace tqav {

namespace {

AVPixelFormat pixelFormatFor(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // QImage keeps 32-bit pixels as native-endian 0xAARRGGBB words.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    case QImage::Format_RGB888:
        return AV_PIX_FMT_RGB24;
    case QImage::Format_Grayscale8:
        return AV_PIX_FMT_GRAY8;
    default:
        return AV_PIX_FMT_NONE;
    }
}

} // namespace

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
    const AVPixelFormat target = pixelFormatFor(format);
    if (target == AV_PIX_FMT_NONE)
        return toImage(QImage::Format_RGB32).convertToFormat(format);

    const int w = frame_->width;
    const int h = frame_->height;
    QImage image(w, h, format);
    if (image.isNull())
        return QImage();
    SwsContext *sws = sws_getContext(w, h, static_cast<AVPixelFormat>(frame_->format), w, h, target,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return QImage();
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(sws, frame_->data, frame_->linesize, 0, h, dst, dstStride);
    sws_freeContext(sws);
    if (rows != h)
        return QImage();
    return image;
}

} // namespace tqav
