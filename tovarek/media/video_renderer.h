#ifndef MEDIA_VIDEO_RENDERER_H
#define MEDIA_VIDEO_RENDERER_H

#include <functional>

#include <QRect>
#include <QSize>
#include <QString>

#include "media/video_frame.h"

class QWidget;

namespace tqav {

// How the picture fills the renderer's widget.
enum OutAspectRatioMode {
    RendererAspectRatio, // stretch over the whole widget
    VideoAspectRatio, // the frame's own proportions, centred
    CustomAspectRation, // the ratio given to setOutAspectRatio, centred
};

// Shows the frames the player hands it. Made by id through create(); the
// ids "OpenGLWidget" and "Widget" exist once Widgets::registerRenderers ran.
// The player calls receive() on its video thread; everything else belongs to
// the GUI thread. The caller owns a created renderer (and with it widget()).
class VideoRenderer
{
public:
    using Factory = std::function<VideoRenderer *()>;

    virtual ~VideoRenderer();

    // Null for an unknown id or when the factory fails.
    static VideoRenderer *create(const QString &id);
    // Replaces an earlier factory with the same id.
    static void registerRenderer(const QString &id, Factory factory);
    static bool isRegistered(const QString &id);

    // False when the renderer cannot work here (for example no OpenGL).
    virtual bool isAvailable() const = 0;
    virtual QWidget *widget() = 0;

    // Size of the last frame received; empty before the first one.
    QSize videoFrameSize() const;
    void setOutAspectRatioMode(OutAspectRatioMode mode);
    OutAspectRatioMode outAspectRatioMode() const;
    // Width / height; used by CustomAspectRation.
    void setOutAspectRatio(qreal ratio);
    qreal outAspectRatio() const;

    // Video thread: show `frame` next. Returns at once; the widget repaints on
    // the GUI thread. An invalid frame clears the picture.
    void receive(const VideoFrame &frame);

protected:
    VideoRenderer();
    // Video thread: keep `frame` and schedule a repaint (queued to the GUI).
    virtual void receiveFrame(const VideoFrame &frame) = 0;
    // GUI thread: the mode or ratio changed; repaints widget().
    virtual void outAspectRatioChanged();
    // The rectangle of `widgetSize` the picture takes under the current mode.
    QRect outRect(const QSize &widgetSize, const QSize &frameSize) const;

private:
    VideoRenderer(const VideoRenderer &) = delete;
    VideoRenderer &operator=(const VideoRenderer &) = delete;

    struct Private;
    Private *d;
};

} // namespace tqav

#endif // MEDIA_VIDEO_RENDERER_H
