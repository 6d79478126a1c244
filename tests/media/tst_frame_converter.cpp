#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>

#include "media/frame_converter.h"
#include "synthetic_frame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

using tqav::FrameConverter;

namespace {

// What FFmpeg logged while a test converted.
QMutex logMutex;
QStringList logLines;

void keepLog(void *, int, const char *format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    QMutexLocker lock(&logMutex);
    logLines.append(QString::fromUtf8(line));
}

// A frame of one colour given as Y, U, V, with the range and matrix flags a
// decoder sets.
AVFrame *yuvFrame(AVPixelFormat format, AVColorRange range, AVColorSpace space, int y, int u, int v)
{
    AVFrame *f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->width = 64;
    f->height = 48;
    f->format = format;
    f->color_range = range;
    f->colorspace = space;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    const int chromaHeight = format == AV_PIX_FMT_YUVJ422P ? f->height : f->height / 2;
    for (int row = 0; row < f->height; ++row)
        std::memset(f->data[0] + row * f->linesize[0], y, size_t(f->width));
    for (int row = 0; row < chromaHeight; ++row) {
        std::memset(f->data[1] + row * f->linesize[1], u, size_t(f->width / 2));
        std::memset(f->data[2] + row * f->linesize[2], v, size_t(f->width / 2));
    }
    return f;
}

} // namespace

class tst_FrameConverter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void rangeAndMatrixOfTheFrame_data();
    void rangeAndMatrixOfTheFrame();
};

void tst_FrameConverter::cleanup()
{
    av_log_set_callback(av_log_default_callback);
}

void tst_FrameConverter::rangeAndMatrixOfTheFrame_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<QColor>("expected");

    const int limited = AVCOL_RANGE_MPEG;
    const int unspecified = AVCOL_SPC_UNSPECIFIED;
    QTest::newRow("studio range black") << int(AV_PIX_FMT_YUV420P) << limited << unspecified << 16 << 128 << 128
                                        << QColor(0, 0, 0);
    QTest::newRow("studio range white") << int(AV_PIX_FMT_YUV420P) << limited << unspecified << 235 << 128 << 128
                                        << QColor(255, 255, 255);
    // MJPEG: full range, whatever the flag says. A studio-range reading
    // would crush 16 to black and lift 128 to 130.
    QTest::newRow("yuvj420p dark grey") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_RANGE_UNSPECIFIED) << unspecified << 16
                                        << 128 << 128 << QColor(16, 16, 16);
    QTest::newRow("yuvj420p flagged full") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_RANGE_JPEG) << unspecified << 200
                                           << 128 << 128 << QColor(200, 200, 200);
    QTest::newRow("yuvj422p dark grey") << int(AV_PIX_FMT_YUVJ422P) << int(AVCOL_RANGE_JPEG) << unspecified << 16 << 128
                                        << 128 << QColor(16, 16, 16);
    QTest::newRow("yuv420p flagged full")
        << int(AV_PIX_FMT_YUV420P) << int(AVCOL_RANGE_JPEG) << unspecified << 16 << 128 << 128 << QColor(16, 16, 16);
    // Pure red in BT.709 studio range; read as BT.601 it comes out about
    // (233, 0, 2).
    QTest::newRow("bt709 red") << int(AV_PIX_FMT_YUV420P) << limited << int(AVCOL_SPC_BT709) << 63 << 102 << 240
                               << QColor(255, 0, 0);
    QTest::newRow("bt601 red") << int(AV_PIX_FMT_YUV420P) << limited << int(AVCOL_SPC_SMPTE170M) << 81 << 90 << 240
                               << QColor(255, 0, 0);
}

void tst_FrameConverter::rangeAndMatrixOfTheFrame()
{
    QFETCH(int, format);
    QFETCH(int, range);
    QFETCH(int, space);
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(QColor, expected);

    {
        QMutexLocker lock(&logMutex);
        logLines.clear();
    }
    av_log_set_callback(keepLog);
    AVFrame *frame = yuvFrame(AVPixelFormat(format), AVColorRange(range), AVColorSpace(space), y, u, v);
    QVERIFY2(frame, "FFmpeg could not allocate the frame");
    FrameConverter converter;
    // Full size (swscale's unscaled path) and half size (its scaler), each
    // twice so the reused context is checked too.
    for (const QSize size : {QSize(64, 48), QSize(32, 24), QSize(32, 24), QSize(64, 48)}) {
        const QImage image = converter.convert(frame, size);
        QVERIFY2(image.size() == size, "the converter made no picture");
        const QColor got = image.pixelColor(size.width() / 2, size.height() / 2);
        QVERIFY2(synthetic::near(got, expected, 3),
                 "at " + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + ": got "
                     + synthetic::describe(got) + ", expected " + synthetic::describe(expected));
    }
    av_frame_free(&frame);
    av_log_set_callback(av_log_default_callback);
    // swscale warns about the full-range formats on every new context: once
    // per camera recording and per change of the window size.
    QMutexLocker lock(&logMutex);
    QVERIFY2(logLines.filter(QStringLiteral("deprecated")).isEmpty(), qPrintable(logLines.join(QString())));
}

QTEST_GUILESS_MAIN(tst_FrameConverter)
#include "tst_frame_converter.moc"
