#ifndef TESTS_MEDIA_MEDIA_CLIPS_H
#define TESTS_MEDIA_MEDIA_CLIPS_H

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace clips {

// Short recordings made by the ffmpeg command for the media tests. Every
// picture carries its frame number as a row of black and white blocks (one
// bit each, most significant first) across its upper half, which survives
// JPEG and H.264 and is read back from what a renderer received.
enum class Kind {
    MjpegPcmAvi, // MJPEG + 16-bit PCM in AVI, as the cameras write; every frame a key frame
    H264AacMp4, // H.264 (no B-frames, a key frame every `gop` frames) + AAC in MP4
};

struct ClipSpec {
    Kind kind = Kind::MjpegPcmAvi;
    int frames = 50;
    int fps = 25;
    int width = 160;
    int height = 96;
    int gop = 10; // H.264 only
    bool audio = true;
};

// Runs the ffmpeg command with `args`; false with `error` set when it is
// missing or fails.
bool runFfmpeg(const QStringList &args, QString *error);

// Writes `name` into `folder`; the full path, or empty with `error` set (for
// example when ffmpeg is missing).
QString makeClip(const QString &folder, const QString &name, const ClipSpec &clip, QString *error);

// The 8-bit grey picture of frame `number`.
QByteArray framePicture(int number, int width, int height);

// The frame number shown in `image`; -1 when the blocks cannot be read (a
// cropped or foreign picture).
int frameNumber(const QImage &image);

} // namespace clips

#endif // TESTS_MEDIA_MEDIA_CLIPS_H
