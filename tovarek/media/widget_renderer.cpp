#include "media/widget_renderer.h"

#include <QPainter>
#include <QPaintEvent>

namespace tqav {

WidgetRenderer::WidgetRenderer(QWidget *parent)
    : QWidget(parent)
    , latest_(this)
{
    // Every pixel is painted in paintEvent (picture and bars), so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

WidgetRenderer::~WidgetRenderer() = default;

void WidgetRenderer::receiveFrame(const VideoFrame &frame)
{
    latest_.put(frame);
}

void WidgetRenderer::paintEvent(QPaintEvent *event)
{
    quint64 serial;
    const VideoFrame frame = latest_.take(&serial);

    QPainter painter(this);
    const QRect target = frame.isValid() ? outRect(size(), frame.size()) : QRect();
    if (!frame.isValid()) {
        image_ = QImage();
    } else if (serial != imageSerial_ || image_.size() != target.size()) {
        // Colour conversion and scaling in one pass straight to the size on
        // screen: cheaper than converting at full size and letting QPainter
        // scale, and done once per painted frame, not per received one.
        image_ = QImage(); // lets the converter reuse its buffer
        image_ = converter_.convert(frame.avFrame(), target.size());
        imageSerial_ = image_.isNull() ? 0 : serial;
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
