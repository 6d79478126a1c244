#include "media/frame_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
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

// The full-range ("JPEG") YUV formats MJPEG decodes to, as the plain format
// they stand for. swscale calls them deprecated and says so on every new
// context; given the plain format and the range, it converts the same.
AVPixelFormat plainYuv(AVPixelFormat format, bool *fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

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
    if (buffer_.isNull() || !prepare(frame, size))
        return QImage();
    uint8_t *dst[4] = {buffer_.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(buffer_.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != size.height())
        return QImage();
    return buffer_;
}

bool FrameConverter::prepare(const AVFrame *frame, const QSize &size)
{
    Setup setup;
    setup.width = frame->width;
    setup.height = frame->height;
    setup.format = frame->format;
    setup.size = size;
    setup.fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainYuv(static_cast<AVPixelFormat>(frame->format), &setup.fullRange);
    setup.bt709 = frame->colorspace == AVCOL_SPC_BT709;
    if (sws_ && setup == setup_)
        return true;

    sws_freeContext(sws_);
    // Area averaging: the picture is mostly made smaller for the screen, and
    // there it is both sharper and cheaper than bilinear; enlarging it falls
    // back to bilinear.
    sws_ = sws_getContext(frame->width, frame->height, source, size.width(), size.height(), kImageFormat, SWS_AREA,
                          nullptr, nullptr, nullptr);
    setup_ = setup;
    if (!sws_)
        return false;
    // The range and matrix the frame says it has, as the OpenGL renderer
    // reads them; only YUV sources have either.
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(source);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->nb_components >= 3 && (setup.fullRange || setup.bt709)) {
        int *invTable = nullptr;
        int *table = nullptr;
        int srcRange = 0;
        int dstRange = 0;
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        if (sws_getColorspaceDetails(sws_, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation)
            >= 0) {
            const int *coefficients = sws_getCoefficients(setup.bt709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
            sws_setColorspaceDetails(sws_, coefficients, setup.fullRange ? 1 : 0, table, dstRange, brightness, contrast,
                                     saturation);
        }
    }
    return true;
}

} // namespace tqav
