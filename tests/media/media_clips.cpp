#include "media_clips.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/fixture_files.h"

namespace clips {

namespace {

constexpr int kBits = 10; // frame numbers 0..1023

int blockWidth(int width)
{
    return width / kBits;
}

} // namespace

QByteArray framePicture(int number, int width, int height)
{
    QByteArray picture(width * height, char(128));
    const int bw = blockWidth(width);
    for (int bit = 0; bit < kBits; ++bit) {
        const bool set = (number >> (kBits - 1 - bit)) & 1;
        for (int y = 0; y < height / 2; ++y)
            for (int x = bit * bw; x < (bit + 1) * bw; ++x)
                picture[y * width + x] = char(set ? 255 : 0);
    }
    return picture;
}

int frameNumber(const QImage &image)
{
    if (image.isNull() || image.width() < kBits * 4 || image.height() < 8)
        return -1;
    const int bw = blockWidth(image.width());
    const int inset = bw / 4;
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        qint64 sum = 0;
        int count = 0;
        for (int y = inset; y < image.height() / 2 - inset; ++y)
            for (int x = bit * bw + inset; x < (bit + 1) * bw - inset; ++x) {
                sum += qGray(image.pixel(x, y));
                ++count;
            }
        if (count == 0)
            return -1;
        const int mean = int(sum / count);
        if (mean > 176)
            number |= 1 << (kBits - 1 - bit);
        else if (mean >= 80)
            return -1; // neither black nor white: not one of our pictures
    }
    return number;
}

bool runFfmpeg(const QStringList &args, QString *error)
{
    const QString ffmpeg = fixture::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("ffmpeg not found");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

QString makeClip(const QString &folder, const QString &name, const ClipSpec &clip, QString *error)
{
    const QString raw = QDir(folder).filePath(name + QStringLiteral(".gray"));
    QFile rawFile(raw);
    if (!rawFile.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + raw;
        return QString();
    }
    for (int i = 0; i < clip.frames; ++i) {
        const QByteArray picture = framePicture(i, clip.width, clip.height);
        if (rawFile.write(picture) != picture.size()) {
            *error = QStringLiteral("short write to ") + raw;
            return QString();
        }
    }
    rawFile.close();

    const QString path = QDir(folder).filePath(name);
    const QString seconds = QString::number(double(clip.frames) / clip.fps, 'f', 3);
    QStringList args {QStringLiteral("-v"),
                      QStringLiteral("error"),
                      QStringLiteral("-y"),
                      QStringLiteral("-f"),
                      QStringLiteral("rawvideo"),
                      QStringLiteral("-pix_fmt"),
                      QStringLiteral("gray"),
                      QStringLiteral("-s"),
                      QStringLiteral("%1x%2").arg(clip.width).arg(clip.height),
                      QStringLiteral("-r"),
                      QString::number(clip.fps),
                      QStringLiteral("-i"),
                      raw};
    if (clip.audio) {
        const int rate = clip.kind == Kind::MjpegPcmAvi ? 16000 : 44100;
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)
             << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-map") << QStringLiteral("1:a");
    }
    if (clip.kind == Kind::MjpegPcmAvi) {
        args << QStringLiteral("-c:v") << QStringLiteral("mjpeg") << QStringLiteral("-q:v") << QStringLiteral("3")
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuvj420p");
        if (clip.audio)
            args << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le") << QStringLiteral("-ac")
                 << QStringLiteral("1");
        args << QStringLiteral("-f") << QStringLiteral("avi");
    } else {
        // Fixed key frame spacing: no scene-cut key frames, so a test knows
        // where each key frame is.
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast") << QStringLiteral("-crf") << QStringLiteral("18") << QStringLiteral("-g")
             << QString::number(clip.gop) << QStringLiteral("-keyint_min") << QString::number(clip.gop)
             << QStringLiteral("-sc_threshold") << QStringLiteral("0") << QStringLiteral("-bf") << QStringLiteral("0")
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
        if (clip.audio)
            args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k");
        args << QStringLiteral("-f") << QStringLiteral("mp4");
    }
    args << path;
    if (!runFfmpeg(args, error))
        return QString();
    QFile::remove(raw);
    return path;
}

} // namespace clips
