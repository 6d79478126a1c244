#include "bench_camera.h"

namespace bench {

fixture::AviStream cameraVideo(quint32 width, quint32 height, quint32 fps, quint32 frames)
{
    fixture::AviStream video;
    video.header.scale = 1;
    video.header.rate = fps;
    video.header.length = frames;
    video.strf = fixture::strfVideo(width, height);
    return video;
}

fixture::AviStream cameraAudio(quint32 seconds)
{
    fixture::AviStream audio;
    audio.header.type = "auds";
    audio.header.handler = QByteArray(4, 0);
    audio.header.scale = 2;
    audio.header.rate = 32000;
    audio.header.sampleSize = 2;
    audio.header.length = 16000 * seconds;
    audio.strf = fixture::strfAudio(1, 16000);
    return audio;
}

fixture::AviStream cameraText(quint32 seconds)
{
    fixture::AviStream text;
    text.header.type = "txts";
    text.header.handler = QByteArray(4, 0);
    text.header.scale = 1;
    text.header.rate = 1;
    text.header.length = seconds;
    return text;
}

bool encodeGreyClip(const QString &folder, fixture::H264Clip *clip)
{
    return fixture::encodeH264Clip(folder, QStringLiteral("color=c=gray:size=1920x1080:rate=30"), 30, 30,
                                   clip);
}

QByteArray paddedUnit(const QList<QByteArray> &units, int frame, int size)
{
    QByteArray p = units[frame % units.size()];
    if (p.size() < size)
        p.append(QByteArray(size - p.size(), 0));
    return p;
}

} // namespace bench
