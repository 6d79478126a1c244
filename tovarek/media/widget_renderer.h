#ifndef MEDIA_WIDGET_RENDERER_H
#define MEDIA_WIDGET_RENDERER_H

#include <QImage>
#include <QWidget>

#include "media/frame_converter.h"
#include "media/latest_frame.h"
#include "media/video_renderer.h"

namespace tqav {

// The renderer "Widget": a plain QWidget that paints the latest frame as an
// RGB image with QPainter, black around it. Works wherever widgets do (also
// on the offscreen platform), so it is the fallback when OpenGL is missing.
// The renderer is the widget: widget() returns this, and deleting the
// renderer deletes the widget.
class WidgetRenderer : public QWidget, public VideoRenderer
{
    Q_OBJECT

public:
    explicit WidgetRenderer(QWidget *parent = nullptr);
    ~WidgetRenderer() override;

    bool isAvailable() const override { return true; }
    QWidget *widget() override { return this; }

protected:
    void receiveFrame(const VideoFrame &frame) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Written on the video thread, taken by paintEvent.
    LatestFrame latest_;

    // GUI thread only: the picture of the last painted frame, already
    // scaled to its rectangle, and the conversion that made it.
    QImage image_;
    quint64 imageSerial_ = 0;
    FrameConverter converter_;
};

} // namespace tqav

#endif // MEDIA_WIDGET_RENDERER_H
