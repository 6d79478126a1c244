#include "media/frame_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace tqav {

namespace {

// QImage keeps 32-bit pixels as native-endian 0xffRRGGBB words.
constexpr AVPixelFormat kImageFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
// Row alignment and spare bytes after the last row, both more than any
// swscale block write reaches.
constexpr int kAlign = 64;
constexpr int kTail = 256;
// Larger than any frame a camera writes; keeps stride × height in range.
constexpr int kMaxSide = 16384;

void freeBuffer(void *data)
{
    av_free(data);
}

QImage paddedImage(const QSize &size)
{
    const int stride = (size.width() * 4 + kAlign - 1) / kAlign * kAlign;
    auto *data = static_cast<uchar *>(av_malloc(size_t(stride) * size_t(size.height()) + kTail));
    if (!data)
        return QImage();
    return QImage(data, size.width(), size.height(), stride, QImage::Format_RGB32, freeBuffer, data);
}

} // namespace

FrameConverter::~FrameConverter()
{
    sws_freeContext(sws_);
}

QImage FrameConverter::convert(const AVFrame *frame, const QSize &size)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || size.isEmpty() || size.width() > kMaxSide
        || size.height() > kMaxSide)
        return QImage();
    if (buffer_.size() != size || !buffer_.isDetached())
        buffer_ = paddedImage(size);
    if (buffer_.isNull())
        return QImage();
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                size.width(), size.height(), kImageFormat, SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
    if (!sws_)
        return QImage();
    uint8_t *dst[4] = {buffer_.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(buffer_.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != size.height())
        return QImage();
    return buffer_;
}

} // namespace tqav
