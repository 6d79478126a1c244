#include "media/opengl_widget_renderer.h"

#include <cstring>

#include <QGenericMatrix>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector3D>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace tqav {

namespace {

// GLSL that both desktop GL 2 and GLES 2 take (Mesa's software GL included).
const char kVertexShader[] = R"(
attribute vec4 position;
attribute vec2 texCoord;
varying vec2 vTexCoord;
void main()
{
    gl_Position = position;
    vTexCoord = texCoord;
}
)";

const char kPrecision[] = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
)";

const char kYuvFragmentShader[] = R"(
uniform sampler2D texY;
uniform sampler2D texU;
uniform sampler2D texV;
uniform mat3 colorMatrix;
uniform vec3 offset;
varying vec2 vTexCoord;
void main()
{
    vec3 yuv = vec3(texture2D(texY, vTexCoord).r,
                    texture2D(texU, vTexCoord).r,
                    texture2D(texV, vTexCoord).r) - offset;
    gl_FragColor = vec4(clamp(colorMatrix * yuv, 0.0, 1.0), 1.0);
}
)";

const char kRgbFragmentShader[] = R"(
uniform sampler2D texRgb;
varying vec2 vTexCoord;
void main()
{
    gl_FragColor = vec4(texture2D(texRgb, vTexCoord).rgb, 1.0);
}
)";

// The whole viewport as a strip; texture row 0 (the top of the picture) at
// the top.
const GLfloat kPositions[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
const GLfloat kTexCoords[] = {0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f};

// YUV to RGB, rows of R, G and B over (Y, U, V) after the offset.
const float kBt601Limited[] = {1.164384f, 0.f, 1.596027f, 1.164384f, -0.391762f, -0.812968f, 1.164384f, 2.017232f, 0.f};
const float kBt709Limited[] = {1.164384f, 0.f, 1.792741f, 1.164384f, -0.213249f, -0.532909f, 1.164384f, 2.112402f, 0.f};
const float kBt601Full[] = {1.f, 0.f, 1.402f, 1.f, -0.344136f, -0.714136f, 1.f, 1.772f, 0.f};
const float kBt709Full[] = {1.f, 0.f, 1.5748f, 1.f, -0.187324f, -0.468124f, 1.f, 1.8556f, 0.f};

bool isYuv420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Whether this process can make a current OpenGL context at all; asked once,
// the platform does not change while it runs.
bool openGLWorks()
{
    static const bool works = [] {
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return false;
        context.doneCurrent();
        return true;
    }();
    return works;
}

QOpenGLShaderProgram *makeProgram(const char *fragment, QObject *parent)
{
    auto *program = new QOpenGLShaderProgram(parent);
    const QByteArray fragmentSource = QByteArray(kPrecision) + fragment;
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader)
        || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource)) {
        delete program;
        return nullptr;
    }
    program->bindAttributeLocation("position", 0);
    program->bindAttributeLocation("texCoord", 1);
    if (!program->link()) {
        qWarning("OpenGLWidgetRenderer: shader link failed: %s", qPrintable(program->log()));
        delete program;
        return nullptr;
    }
    return program;
}

} // namespace

OpenGLWidgetRenderer::OpenGLWidgetRenderer(QWidget *parent)
    : QOpenGLWidget(parent)
    , available_(openGLWorks())
    , latest_(this)
{ }

OpenGLWidgetRenderer::~OpenGLWidgetRenderer()
{
    if (context()) {
        // QOpenGLWidget's destructor destroys the context after this one has
        // run; the handler must not reach the half-destroyed renderer.
        disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
        makeCurrent();
        releaseGL();
        doneCurrent();
    }
    sws_freeContext(sws_);
}

void OpenGLWidgetRenderer::receiveFrame(const VideoFrame &frame)
{
    latest_.put(frame);
}

void OpenGLWidgetRenderer::initializeGL()
{
    // A widget moved to another top-level window gets a new context.
    if (glReady_)
        releaseGL();
    initializeOpenGLFunctions();
    connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            makeCurrent();
            releaseGL();
            doneCurrent();
        },
        Qt::UniqueConnection);

    yuvProgram_ = makeProgram(kYuvFragmentShader, this);
    rgbProgram_ = makeProgram(kRgbFragmentShader, this);
    glGenTextures(PlaneCount, textures_);
    for (GLuint texture : textures_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const QSurfaceFormat format = context()->format();
    rowLength_ = !context()->isOpenGLES() || format.majorVersion() >= 3;
    uploadedSerial_ = 0;
    glReady_ = yuvProgram_ && rgbProgram_;
}

void OpenGLWidgetRenderer::releaseGL()
{
    if (textures_[0])
        glDeleteTextures(PlaneCount, textures_);
    std::memset(textures_, 0, sizeof textures_);
    delete yuvProgram_;
    yuvProgram_ = nullptr;
    delete rgbProgram_;
    rgbProgram_ = nullptr;
    for (int i = 0; i < PlaneCount; ++i) {
        textureSize_[i] = QSize();
        textureFormat_[i] = 0;
    }
    glReady_ = false;
    uploadedSerial_ = 0;
}

void OpenGLWidgetRenderer::uploadPlane(int plane, int width, int height, GLenum format, int bytesPerPixel,
                                       const uint8_t *data, int stride)
{
    glBindTexture(GL_TEXTURE_2D, textures_[plane]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int rowBytes = width * bytesPerPixel;
    const uint8_t *pixels = data;
    bool rowLengthSet = false;
    if (stride != rowBytes) {
        if (rowLength_ && stride > 0 && stride % bytesPerPixel == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / bytesPerPixel);
            rowLengthSet = true;
        } else {
            // Plain ES 2 takes tight rows only; a negative stride (a picture
            // stored bottom-up) is copied row by row as well.
            packed_.resize(size_t(rowBytes) * size_t(height));
            for (int y = 0; y < height; ++y)
                std::memcpy(packed_.data() + size_t(y) * size_t(rowBytes), data + qptrdiff(y) * stride,
                            size_t(rowBytes));
            pixels = packed_.data();
        }
    }
    if (textureSize_[plane] == QSize(width, height) && textureFormat_[plane] == format) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        textureSize_[plane] = QSize(width, height);
        textureFormat_[plane] = format;
    }
    if (rowLengthSet)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

bool OpenGLWidgetRenderer::uploadYuv(const VideoFrame &frame)
{
    const AVFrame *f = frame.avFrame();
    const int cw = (f->width + 1) / 2;
    const int ch = (f->height + 1) / 2;
    uploadPlane(Y, f->width, f->height, GL_LUMINANCE, 1, f->data[0], f->linesize[0]);
    uploadPlane(U, cw, ch, GL_LUMINANCE, 1, f->data[1], f->linesize[1]);
    uploadPlane(V, cw, ch, GL_LUMINANCE, 1, f->data[2], f->linesize[2]);
    fullRange_ = f->format == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG;
    return true;
}

bool OpenGLWidgetRenderer::uploadRgb(const VideoFrame &frame)
{
    const AVFrame *f = frame.avFrame();
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws_)
        return false;
    const int stride = f->width * 4;
    // Spare bytes after the last row: swscale's block writes run past it.
    rgba_.resize(size_t(stride) * size_t(f->height) + 256);
    uint8_t *dst[4] = {rgba_.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    if (sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, dstStride) != f->height)
        return false;
    uploadPlane(Y, f->width, f->height, GL_RGBA, 4, rgba_.data(), stride);
    return true;
}

void OpenGLWidgetRenderer::paintGL()
{
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!glReady_)
        return;

    quint64 serial;
    const VideoFrame frame = latest_.take(&serial);
    if (!frame.isValid())
        return;

    const AVFrame *f = frame.avFrame();
    const bool yuv = isYuv420(f->format);
    if (serial != uploadedSerial_) {
        if (!(yuv ? uploadYuv(frame) : uploadRgb(frame))) {
            uploadedSerial_ = 0;
            return;
        }
        uploadedSerial_ = serial;
    }

    QOpenGLShaderProgram *program = yuv ? yuvProgram_ : rgbProgram_;
    program->bind();
    if (yuv) {
        const bool bt709 = f->colorspace == AVCOL_SPC_BT709;
        const float *m = fullRange_ ? (bt709 ? kBt709Full : kBt601Full) : (bt709 ? kBt709Limited : kBt601Limited);
        program->setUniformValue("colorMatrix", QMatrix3x3(m));
        program->setUniformValue("offset",
                                 fullRange_ ? QVector3D(0.f, 128.f / 255.f, 128.f / 255.f)
                                            : QVector3D(16.f / 255.f, 128.f / 255.f, 128.f / 255.f));
        const char *names[PlaneCount] = {"texY", "texU", "texV"};
        for (int i = 0; i < PlaneCount; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
            program->setUniformValue(names[i], i);
        }
    } else {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_[Y]);
        program->setUniformValue("texRgb", 0);
    }

    // The picture's rectangle in device pixels, with GL's origin at the
    // bottom left.
    const QRect r = outRect(size(), frame.size());
    const qreal dpr = devicePixelRatioF();
    const int fbHeight = qRound(height() * dpr);
    glViewport(qRound(r.x() * dpr), fbHeight - qRound((r.y() + r.height()) * dpr), qRound(r.width() * dpr),
               qRound(r.height() * dpr));

    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    program->setAttributeArray(0, GL_FLOAT, kPositions, 2);
    program->setAttributeArray(1, GL_FLOAT, kTexCoords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    program->release();
    glActiveTexture(GL_TEXTURE0);
}

} // namespace tqav
