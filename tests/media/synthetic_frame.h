#ifndef TESTS_MEDIA_SYNTHETIC_FRAME_H
#define TESTS_MEDIA_SYNTHETIC_FRAME_H

#include <cstdlib>
#include <functional>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include "media/video_frame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// Decoded pictures made in the test, so renderers, filters and the capture
// can be checked pixel by pixel without a recording.
namespace synthetic {

using Painter = std::function<QColor(int x, int y)>;

// BT.601 studio range, what an H.264 camera recording carries.
inline int yOf(const QColor &c)
{
    return qBound(0, qRound(16 + 65.481 * c.redF() + 128.553 * c.greenF() + 24.966 * c.blueF()), 255);
}
inline int uOf(const QColor &c)
{
    return qBound(0, qRound(128 - 37.797 * c.redF() - 74.203 * c.greenF() + 112.0 * c.blueF()), 255);
}
inline int vOf(const QColor &c)
{
    return qBound(0, qRound(128 + 112.0 * c.redF() - 93.786 * c.greenF() - 18.214 * c.blueF()), 255);
}

// A frame of `format` (yuv420p, rgb24 or bgra) painted by `paint`; chroma of
// 4:2:0 takes the top-left pixel of each 2x2 block. Invalid on failure.
inline tqav::VideoFrame makeFrame(int width, int height, AVPixelFormat format, const Painter &paint,
                                  qint64 timestampMs = 0)
{
    AVFrame *f = av_frame_alloc();
    if (!f)
        return tqav::VideoFrame();
    f->width = width;
    f->height = height;
    f->format = format;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return tqav::VideoFrame();
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor c = paint(x, y);
            switch (format) {
            case AV_PIX_FMT_YUV420P:
                f->data[0][y * f->linesize[0] + x] = uint8_t(yOf(c));
                if (x % 2 == 0 && y % 2 == 0) {
                    f->data[1][(y / 2) * f->linesize[1] + x / 2] = uint8_t(uOf(c));
                    f->data[2][(y / 2) * f->linesize[2] + x / 2] = uint8_t(vOf(c));
                }
                break;
            case AV_PIX_FMT_RGB24: {
                uint8_t *p = f->data[0] + y * f->linesize[0] + x * 3;
                p[0] = uint8_t(c.red());
                p[1] = uint8_t(c.green());
                p[2] = uint8_t(c.blue());
                break;
            }
            case AV_PIX_FMT_BGRA: {
                uint8_t *p = f->data[0] + y * f->linesize[0] + x * 4;
                p[0] = uint8_t(c.blue());
                p[1] = uint8_t(c.green());
                p[2] = uint8_t(c.red());
                p[3] = 255;
                break;
            }
            default:
                av_frame_free(&f);
                return tqav::VideoFrame();
            }
        }
    }
    tqav::VideoFrame frame(f, timestampMs);
    av_frame_free(&f);
    return frame;
}

inline tqav::VideoFrame solidFrame(int width, int height, AVPixelFormat format, const QColor &colour,
                                   qint64 timestampMs = 0)
{
    return makeFrame(
        width, height, format, [colour](int, int) { return colour; }, timestampMs);
}

// Four quadrants: red top left, green top right, blue bottom left, white
// bottom right; a crop shows which part of the picture it kept.
inline QColor quadrant(int x, int y, int width, int height)
{
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom)
        return right ? QColor(Qt::green) : QColor(Qt::red);
    return right ? QColor(Qt::white) : QColor(Qt::blue);
}

// A frame painted with those quadrants.
inline tqav::VideoFrame quadrantFrame(int width, int height, AVPixelFormat format, qint64 timestampMs = 0)
{
    return makeFrame(
        width, height, format, [width, height](int x, int y) { return quadrant(x, y, width, height); }, timestampMs);
}

// Colours equal within `tolerance` per channel (YUV and JPEG round).
inline bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QByteArray describe(const QColor &c)
{
    return QByteArray::number(c.red()) + ',' + QByteArray::number(c.green()) + ',' + QByteArray::number(c.blue());
}

// Whether `image` shows the quadrant picture in `picture`, probed at the
// centre of each quadrant with `tolerance`: empty when it does, else what
// the first wrong probe saw, after `what` (for QVERIFY2).
inline QByteArray quadrantsWrong(const QImage &image, const QRect &picture, int tolerance, const QByteArray &what)
{
    const int qx = picture.width() / 4;
    const int qy = picture.height() / 4;
    const struct {
        QPoint at;
        QColor colour;
    } probes[] = {
        {picture.topLeft() + QPoint(qx, qy), Qt::red},
        {picture.topLeft() + QPoint(3 * qx, qy), Qt::green},
        {picture.topLeft() + QPoint(qx, 3 * qy), Qt::blue},
        {picture.topLeft() + QPoint(3 * qx, 3 * qy), Qt::white},
    };
    for (const auto &probe : probes) {
        const QColor got(image.pixel(probe.at));
        if (!near(got, probe.colour, tolerance))
            return what + ' ' + describe(got) + " wanted " + describe(probe.colour);
    }
    return QByteArray();
}

// Whether every bar of `image` (all outside `picture`) is black, probed at
// each bar's corners and centre: empty when it is, else the first pixel
// that is not.
inline QByteArray barsWrong(const QImage &image, const QRect &picture)
{
    const QRegion bars = QRegion(image.rect()).subtracted(picture);
    for (const QRect &bar : bars) {
        for (const QPoint &p : {bar.topLeft(), bar.bottomRight(), bar.center()}) {
            const QColor got(image.pixel(p));
            if (got != QColor(Qt::black))
                return "bar pixel at " + QByteArray::number(p.x()) + ',' + QByteArray::number(p.y()) + " is "
                    + describe(got);
        }
    }
    return QByteArray();
}

} // namespace synthetic

#endif // TESTS_MEDIA_SYNTHETIC_FRAME_H
