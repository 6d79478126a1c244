#include "media/video_renderer.h"

#include <cmath>

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

namespace tqav {

namespace {

struct Registry {
    QMutex mutex;
    QMap<QString, VideoRenderer::Factory> factories;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

struct VideoRenderer::Private {
    // Written by receive() on the video thread, read by the GUI thread.
    mutable QMutex mutex;
    QSize frameSize;
    // GUI thread only.
    OutAspectRatioMode mode = VideoAspectRatio;
    qreal ratio = 16.0 / 9.0;
};

VideoRenderer::VideoRenderer()
    : d(new Private)
{ }

VideoRenderer::~VideoRenderer()
{
    delete d;
}

VideoRenderer *VideoRenderer::create(const QString &id)
{
    Factory factory;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(id);
    }
    // Called outside the lock: a factory may itself look at the registry.
    return factory ? factory() : nullptr;
}

void VideoRenderer::registerRenderer(const QString &id, Factory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.insert(id, std::move(factory));
}

bool VideoRenderer::isRegistered(const QString &id)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.factories.contains(id);
}

QSize VideoRenderer::videoFrameSize() const
{
    QMutexLocker lock(&d->mutex);
    return d->frameSize;
}

void VideoRenderer::setOutAspectRatioMode(OutAspectRatioMode mode)
{
    if (d->mode == mode)
        return;
    d->mode = mode;
    outAspectRatioChanged();
}

OutAspectRatioMode VideoRenderer::outAspectRatioMode() const
{
    return d->mode;
}

void VideoRenderer::setOutAspectRatio(qreal ratio)
{
    if (d->ratio == ratio)
        return;
    d->ratio = ratio;
    outAspectRatioChanged();
}

qreal VideoRenderer::outAspectRatio() const
{
    return d->ratio;
}

void VideoRenderer::receive(const VideoFrame &frame)
{
    // An invalid frame only clears the picture: the controller computes its
    // crop from this size, and a stop must not turn it into 0 x 0.
    if (frame.isValid()) {
        QMutexLocker lock(&d->mutex);
        d->frameSize = frame.size();
    }
    receiveFrame(frame);
}

void VideoRenderer::outAspectRatioChanged()
{
    // The renderers take their rectangle from outRect at each paint.
    if (QWidget *w = widget())
        w->update();
}

QRect VideoRenderer::outRect(const QSize &widgetSize, const QSize &frameSize) const
{
    const QRect whole(QPoint(0, 0), widgetSize);
    if (widgetSize.isEmpty())
        return whole;
    qreal ratio = 0;
    switch (d->mode) {
    case RendererAspectRatio:
        return whole;
    case CustomAspectRation:
        ratio = d->ratio;
        break;
    case VideoAspectRatio:
        break;
    }
    // A ratio of zero, a negative or NaN one would divide by zero or give an
    // empty picture; the frame's own proportions stand in for it.
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        if (frameSize.isEmpty())
            return whole;
        ratio = qreal(frameSize.width()) / frameSize.height();
    }
    const int w = widgetSize.width();
    const int h = widgetSize.height();
    if (qreal(w) / h > ratio) {
        // Wider than the picture: bars left and right.
        const int pw = qBound(1, qRound(h * ratio), w);
        return QRect((w - pw) / 2, 0, pw, h);
    }
    const int ph = qBound(1, qRound(w / ratio), h);
    return QRect(0, (h - ph) / 2, w, ph);
}

} // namespace tqav
