#ifndef MEDIA_OPENGL_WIDGET_RENDERER_H
#define MEDIA_OPENGL_WIDGET_RENDERER_H

#include <vector>

#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include "media/latest_frame.h"
#include "media/video_renderer.h"

class QOpenGLShaderProgram;
struct SwsContext;

namespace tqav {

// The renderer "OpenGLWidget": a QOpenGLWidget that uploads each painted
// frame as textures. YUV 4:2:0 frames go up as three planes and a fragment
// shader turns them into RGB; other formats are converted to RGBA on the CPU
// first. isAvailable() is false where no OpenGL context can be made (the
// offscreen platform, a display without GL), and the player then takes the
// "Widget" renderer. The renderer is the widget: widget() returns this.
class OpenGLWidgetRenderer : public QOpenGLWidget, public VideoRenderer, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit OpenGLWidgetRenderer(QWidget *parent = nullptr);
    ~OpenGLWidgetRenderer() override;

    bool isAvailable() const override { return available_; }
    QWidget *widget() override { return this; }

protected:
    void receiveFrame(const VideoFrame &frame) override;
    void initializeGL() override;
    void paintGL() override;

private:
    enum Plane { Y, U, V, PlaneCount };

    void releaseGL();
    bool uploadYuv(const VideoFrame &frame);
    bool uploadRgb(const VideoFrame &frame);
    void uploadPlane(int plane, int width, int height, GLenum format, int bytesPerPixel, const uint8_t *data,
                     int stride);

    bool available_ = false;

    // Written on the video thread, taken by paintGL.
    LatestFrame latest_;

    // GUI thread, with this widget's context current.
    bool glReady_ = false;
    bool rowLength_ = false; // GL_UNPACK_ROW_LENGTH exists (not in plain ES 2)
    QOpenGLShaderProgram *yuvProgram_ = nullptr;
    QOpenGLShaderProgram *rgbProgram_ = nullptr;
    GLuint textures_[PlaneCount] = {0, 0, 0};
    // What each texture's storage was made for, so an unchanged size only
    // replaces the pixels.
    QSize textureSize_[PlaneCount];
    GLenum textureFormat_[PlaneCount] = {0, 0, 0};
    quint64 uploadedSerial_ = 0;
    bool fullRange_ = false;
    std::vector<uint8_t> packed_; // rows copied tight where the row length cannot be given
    std::vector<uint8_t> rgba_; // CPU conversion of frames not in YUV 4:2:0
    SwsContext *sws_ = nullptr;
};

} // namespace tqav

#endif // MEDIA_OPENGL_WIDGET_RENDERER_H
