#include "media/widget_renderer.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPaintEvent>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tqav {

namespace {

// QImage keeps 32-bit pixels as native-endian 0xffRRGGBB words.
constexpr AVPixelFormat kImageFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

} // namespace

WidgetRenderer::WidgetRenderer(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted in paintEvent (picture and bars), so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

WidgetRenderer::~WidgetRenderer()
{
    sws_freeContext(sws_);
}

void WidgetRenderer::receiveFrame(const VideoFrame &frame)
{
    {
        QMutexLocker lock(&frameMutex_);
        frame_ = frame;
        ++frameSerial_;
    }
    requestUpdate();
}

void WidgetRenderer::requestUpdate()
{
    if (updatePosted_.exchange(true))
        return;
    // The widget belongs to the GUI thread; a queued call is the only safe
    // way to reach it. A pending call dies with the widget.
    QMetaObject::invokeMethod(
        this,
        [this] {
            updatePosted_ = false;
            update();
        },
        Qt::QueuedConnection);
}

void WidgetRenderer::outAspectRatioChanged()
{
    imageSerial_ = 0;
    update();
}

bool WidgetRenderer::convert(const VideoFrame &frame, const QSize &size)
{
    const AVFrame *f = frame.avFrame();
    if (!f || size.isEmpty())
        return false;
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_RGB32);
    if (image_.isNull())
        return false;
    // Colour conversion and scaling in one pass straight into the rectangle
    // on screen: cheaper than converting at full size and letting QPainter
    // scale, and done once per painted frame, not per received one.
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                size.width(), size.height(), kImageFormat, SWS_BILINEAR, nullptr,
                                nullptr, nullptr);
    if (!sws_)
        return false;
    uint8_t *dst[4] = {image_.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image_.bytesPerLine()), 0, 0, 0};
    return sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, dstStride) == size.height();
}

void WidgetRenderer::paintEvent(QPaintEvent *event)
{
    VideoFrame frame;
    quint64 serial;
    {
        QMutexLocker lock(&frameMutex_);
        frame = frame_;
        serial = frameSerial_;
    }

    QPainter painter(this);
    const QRect target = frame.isValid() ? outRect(size(), frame.size()) : QRect();
    if (!frame.isValid()) {
        image_ = QImage();
    } else if (serial != imageSerial_ || image_.size() != target.size()) {
        if (convert(frame, target.size())) {
            imageSerial_ = serial;
        } else {
            image_ = QImage();
            imageSerial_ = 0;
        }
    }

    if (image_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // Bars: the parts of the widget outside the picture.
    const QRegion bars = QRegion(event->rect()).subtracted(QRegion(target));
    for (const QRect &r : bars)
        painter.fillRect(r, Qt::black);
    painter.drawImage(target.topLeft(), image_);
}

} // namespace tqav
