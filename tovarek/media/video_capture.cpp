#include "media/video_capture.h"

#include <QImage>
#include <QMutexLocker>
#include <QRunnable>
#include <QSaveFile>

namespace tqav {

namespace {

// Seconds with three decimals, as the capture file names carry them.
QString timeText(qint64 ms)
{
    return QString::asprintf("%.3f", ms / 1000.0);
}

// Writes the picture; true when the whole file was written. Through a
// QSaveFile: a write cut short (a full card) leaves no partial picture
// behind under the capture's name, and a failed flush or close counts.
bool writeImage(const VideoFrame &frame, const QString &path, const QString &format)
{
    const QImage image = frame.toImage();
    if (image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The explicit flush: Qt 5's commit() would not see a buffered tail that
    // failed to reach the disk, and would keep the cut picture.
    if (!image.save(&file, format.toLatin1().constData()) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

VideoCapture::VideoCapture(QObject *parent)
    : QObject(parent)
{
    pool_.setMaxThreadCount(1);
}

VideoCapture::~VideoCapture()
{
    // A writer still running would post its result to this object.
    pool_.waitForDone();
}

void VideoCapture::setAsync(bool async)
{
    QMutexLocker lock(&mutex_);
    async_ = async;
}

bool VideoCapture::isAsync() const
{
    QMutexLocker lock(&mutex_);
    return async_;
}

void VideoCapture::setCaptureDir(const QString &dir)
{
    QMutexLocker lock(&mutex_);
    dir_ = dir;
}

QString VideoCapture::captureDir() const
{
    QMutexLocker lock(&mutex_);
    return dir_;
}

void VideoCapture::setSaveFormat(const QString &format)
{
    QMutexLocker lock(&mutex_);
    format_ = format;
}

QString VideoCapture::saveFormat() const
{
    QMutexLocker lock(&mutex_);
    return format_;
}

void VideoCapture::setCaptureName(const QString &name)
{
    QMutexLocker lock(&mutex_);
    name_ = name;
}

QString VideoCapture::captureName() const
{
    QMutexLocker lock(&mutex_);
    return name_;
}

void VideoCapture::setVideoFrame(const VideoFrame &frame)
{
    QMutexLocker lock(&mutex_);
    frame_ = frame;
}

void VideoCapture::capture()
{
    VideoFrame frame;
    QString path;
    QString format;
    bool async;
    {
        QMutexLocker lock(&mutex_);
        frame = frame_;
        format = format_.toLower();
        path = dir_ + QLatin1Char('/') + name_ + timeText(frame_.timestamp()) + QLatin1Char('.') + format;
        async = async_;
    }
    if (!frame.isValid()) {
        emit failed();
        return;
    }
    save(frame, path, format, async);
}

void VideoCapture::save(const VideoFrame &frame, const QString &path, const QString &format, bool async)
{
    if (!async) {
        report(writeImage(frame, path, format), path);
        return;
    }
    // The frame holds its own reference to the picture, so the player may
    // go on while the writer converts and encodes it.
    QRunnable *job = QRunnable::create([this, frame, path, format] {
        const bool ok = writeImage(frame, path, format);
        // Signals leave from this object's thread; the destructor waits for
        // this job, so `this` outlives the post.
        QMetaObject::invokeMethod(
            this, [this, ok, path] { report(ok, path); }, Qt::QueuedConnection);
    });
    pool_.start(job);
}

void VideoCapture::report(bool ok, const QString &path)
{
    if (ok)
        emit saved(path);
    else
        emit failed();
}

} // namespace tqav
