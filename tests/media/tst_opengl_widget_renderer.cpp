#include <memory>

#include <QOpenGLContext>
#include <QtTest>

#include "media/opengl_widget_renderer.h"
#include "support/required_tool.h"
#include "synthetic_frame.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A frame whose rows are longer than its width, as decoders hand them out
// (each row padded to an alignment).
tqav::VideoFrame paddedFrame(int w, int h, const QColor &colour)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f, 64) < 0) {
        av_frame_free(&f);
        return tqav::VideoFrame();
    }
    for (int y = 0; y < h; ++y) {
        memset(f->data[0] + y * f->linesize[0], synthetic::yOf(colour), size_t(f->linesize[0]));
        if (y < (h + 1) / 2) {
            memset(f->data[1] + y * f->linesize[1], synthetic::uOf(colour), size_t(f->linesize[1]));
            memset(f->data[2] + y * f->linesize[2], synthetic::vOf(colour), size_t(f->linesize[2]));
        }
    }
    tqav::VideoFrame frame(f, 0);
    av_frame_free(&f);
    return frame;
}

QColor pixel(const QImage &image, const QPoint &p)
{
    return QColor(image.pixel(p));
}

} // namespace

class tst_OpenGLWidgetRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void draws_data();
    void draws();
    void paddedRows();
    void fullRange();
    void invalidFrameClears();
    void sizeAndFormatChanges();

private:
    std::unique_ptr<tqav::OpenGLWidgetRenderer> shown(const QSize &size, int mode);
};

void tst_OpenGLWidgetRenderer::initTestCase()
{
    tqav::OpenGLWidgetRenderer probe;
    QOpenGLContext context;
    QCOMPARE(probe.isAvailable(), context.create());
    if (!probe.isAvailable())
        TQ_SKIP_OR_FAIL("no OpenGL context on this display; the player falls back to the Widget renderer");
}

std::unique_ptr<tqav::OpenGLWidgetRenderer> tst_OpenGLWidgetRenderer::shown(const QSize &size, int mode)
{
    auto r = std::make_unique<tqav::OpenGLWidgetRenderer>();
    r->resize(size);
    r->setOutAspectRatioMode(tqav::OutAspectRatioMode(mode));
    r->setOutAspectRatio(16.0 / 9.0);
    r->show();
    return r;
}

void tst_OpenGLWidgetRenderer::draws_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QRect>("picture");

    QTest::newRow("yuv420p in the 16:9 box, square widget")
        << int(AV_PIX_FMT_YUV420P) << int(tqav::CustomAspectRation) << QSize(320, 320) << QSize(64, 48)
        << QRect(0, 70, 320, 180);
    QTest::newRow("yuv420p, video ratio, wide widget") << int(AV_PIX_FMT_YUV420P) << int(tqav::VideoAspectRatio)
                                                       << QSize(400, 180) << QSize(64, 48) << QRect(80, 0, 240, 180);
    QTest::newRow("rgb24 of the zoom, video ratio") << int(AV_PIX_FMT_RGB24) << int(tqav::VideoAspectRatio)
                                                    << QSize(320, 180) << QSize(48, 48) << QRect(70, 0, 180, 180);
    QTest::newRow("bgra, stretched") << int(AV_PIX_FMT_BGRA) << int(tqav::RendererAspectRatio) << QSize(300, 100)
                                     << QSize(64, 48) << QRect(0, 0, 300, 100);
}

void tst_OpenGLWidgetRenderer::draws()
{
    QFETCH(int, format);
    QFETCH(int, mode);
    QFETCH(QSize, widgetSize);
    QFETCH(QSize, frameSize);
    QFETCH(QRect, picture);

    auto r = shown(widgetSize, mode);
    QVERIFY(QTest::qWaitForWindowExposed(r.get()));
    r->receive(synthetic::quadrantFrame(frameSize.width(), frameSize.height(), AVPixelFormat(format)));
    const QImage shot = r->grabFramebuffer();
    QCOMPARE(shot.size(), widgetSize);

    const QByteArray wrong = synthetic::quadrantsWrong(shot, picture, 12, "quadrant colour");
    QVERIFY2(wrong.isEmpty(), wrong.constData());
    const QByteArray bars = synthetic::barsWrong(shot, picture);
    QVERIFY2(bars.isEmpty(), bars.constData());
}

void tst_OpenGLWidgetRenderer::paddedRows()
{
    // 50 x 30: rows padded to 64 bytes, chroma rows of 25 pixels.
    auto r = shown(QSize(100, 60), tqav::RendererAspectRatio);
    QVERIFY(QTest::qWaitForWindowExposed(r.get()));
    r->receive(paddedFrame(50, 30, QColor(220, 120, 40)));
    const QImage shot = r->grabFramebuffer();
    for (const QPoint &p : {QPoint(2, 2), QPoint(50, 30), QPoint(97, 57)}) {
        const QColor got = pixel(shot, p);
        QVERIFY2(synthetic::near(got, QColor(220, 120, 40), 8), "row padding is skipped: " + synthetic::describe(got));
    }
}

void tst_OpenGLWidgetRenderer::fullRange()
{
    // JPEG-range YUV: black is Y 0, white Y 255; read as studio range, the
    // grey below would come out too dark.
    auto r = shown(QSize(64, 64), tqav::RendererAspectRatio);
    QVERIFY(QTest::qWaitForWindowExposed(r.get()));
    AVFrame *f = av_frame_alloc();
    f->width = 16;
    f->height = 16;
    f->format = AV_PIX_FMT_YUVJ420P;
    QVERIFY(av_frame_get_buffer(f, 0) >= 0);
    for (int y = 0; y < 16; ++y) {
        memset(f->data[0] + y * f->linesize[0], 128, 16);
        if (y < 8) {
            memset(f->data[1] + y * f->linesize[1], 128, 8);
            memset(f->data[2] + y * f->linesize[2], 128, 8);
        }
    }
    r->receive(tqav::VideoFrame(f, 0));
    av_frame_free(&f);
    const QColor got = pixel(r->grabFramebuffer(), QPoint(32, 32));
    QVERIFY2(synthetic::near(got, QColor(128, 128, 128), 4), "full-range mid grey: " + synthetic::describe(got));
}

void tst_OpenGLWidgetRenderer::invalidFrameClears()
{
    auto r = shown(QSize(64, 36), tqav::RendererAspectRatio);
    QVERIFY(QTest::qWaitForWindowExposed(r.get()));
    r->receive(synthetic::solidFrame(16, 16, AV_PIX_FMT_YUV420P, Qt::white));
    QVERIFY(pixel(r->grabFramebuffer(), QPoint(32, 18)) != QColor(Qt::black));
    r->receive(tqav::VideoFrame());
    QVERIFY2(pixel(r->grabFramebuffer(), QPoint(32, 18)) == QColor(Qt::black), "an invalid frame clears the picture");
}

void tst_OpenGLWidgetRenderer::sizeAndFormatChanges()
{
    // The textures are reused while size and format stay; every change must
    // reallocate them (a zoom turns yuv420p frames into smaller rgb24 ones).
    auto r = shown(QSize(80, 60), tqav::RendererAspectRatio);
    QVERIFY(QTest::qWaitForWindowExposed(r.get()));
    const struct {
        int width;
        int height;
        AVPixelFormat format;
        QColor colour;
    } steps[] = {
        {64, 48, AV_PIX_FMT_YUV420P, Qt::red},   {64, 48, AV_PIX_FMT_YUV420P, Qt::blue},
        {32, 24, AV_PIX_FMT_YUV420P, Qt::green}, {32, 24, AV_PIX_FMT_RGB24, Qt::yellow},
        {40, 30, AV_PIX_FMT_RGB24, Qt::magenta}, {32, 24, AV_PIX_FMT_YUV420P, Qt::white},
    };
    for (const auto &step : steps) {
        r->receive(synthetic::solidFrame(step.width, step.height, step.format, step.colour));
        const QImage shot = r->grabFramebuffer();
        for (const QPoint &p : {QPoint(1, 1), QPoint(40, 30), QPoint(78, 58)}) {
            const QColor got = pixel(shot, p);
            QVERIFY2(synthetic::near(got, step.colour, 12),
                     QByteArray::number(step.width) + 'x' + QByteArray::number(step.height) + " frame shows "
                         + synthetic::describe(got) + " wanted " + synthetic::describe(step.colour));
        }
    }
}

QTEST_MAIN(tst_OpenGLWidgetRenderer)
#include "tst_opengl_widget_renderer.moc"
