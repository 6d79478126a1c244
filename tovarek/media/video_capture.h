#ifndef MEDIA_VIDEO_CAPTURE_H
#define MEDIA_VIDEO_CAPTURE_H

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include "media/video_frame.h"

namespace tqav {

// Writes the frame on screen to a picture file. The player owns one (see
// AVPlayer::videoCapture), feeds it each frame it hands to the renderer and
// sets the capture name to the file's complete base name when playback of a
// file starts. A capture writes
//   captureDir + "/" + captureName + time in seconds ("%.3f") + "." + format
// with the format in lower case, then emits saved(path), or failed().
// Setters and capture() belong to the GUI thread.
class VideoCapture : public QObject
{
    Q_OBJECT

public:
    explicit VideoCapture(QObject *parent = nullptr);
    ~VideoCapture() override; // waits for a capture still being written

    // Asynchronous: write on a worker thread; else inside capture().
    void setAsync(bool async);
    bool isAsync() const;
    void setCaptureDir(const QString &dir);
    QString captureDir() const;
    // "jpg", "png"...; compared without case.
    void setSaveFormat(const QString &format);
    QString saveFormat() const;
    void setCaptureName(const QString &name);
    QString captureName() const;

    // Any thread: the frame now on screen.
    void setVideoFrame(const VideoFrame &frame);

public slots:
    void capture();

signals:
    void saved(const QString &path);
    void failed();

private:
    void save(const VideoFrame &frame, const QString &path, const QString &format, bool async);
    // saved(path) or failed(), on this object's thread.
    void report(bool ok, const QString &path);

    // Asynchronous captures: one writer, so files appear in request order.
    QThreadPool pool_;

    mutable QMutex mutex_; // guards everything below
    bool async_ = true;
    QString dir_;
    QString format_ = QStringLiteral("PNG");
    QString name_;
    VideoFrame frame_;
};

} // namespace tqav

#endif // MEDIA_VIDEO_CAPTURE_H
