#include "bench_camera.h"

#include "support/iso_writer.h"

namespace bench {

namespace {

QByteArray tkhd(quint32 trackId, quint32 duration, quint32 width, quint32 height)
{
    using fixture::be16;
    using fixture::be32;
    QByteArray p = be32(0) + be32(0) + be32(trackId) + be32(0) + be32(duration) + QByteArray(8, 0) + be16(0) + be16(0)
        + be16(0) + be16(0);
    for (quint32 m : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        p += be32(m);
    p += be32(width << 16) + be32(height << 16);
    return fixture::fullBox("tkhd", 0, 3, p);
}

QByteArray mdhd(quint32 timeScale, quint32 duration)
{
    using fixture::be16;
    using fixture::be32;
    return fixture::fullBox("mdhd", 0, 0,
                            be32(0) + be32(0) + be32(timeScale) + be32(duration) + be16(0x55C4) + be16(0));
}

QByteArray stts(quint32 count, quint32 delta)
{
    using fixture::be32;
    return fixture::fullBox("stts", 0, 0, be32(1) + be32(count) + be32(delta));
}

QByteArray stscOnePerChunk()
{
    using fixture::be32;
    return fixture::fullBox("stsc", 0, 0, be32(1) + be32(1) + be32(1) + be32(1));
}

} // namespace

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
    return fixture::encodeH264Clip(folder, QStringLiteral("color=c=gray:size=1920x1080:rate=30"), 30, 30, clip);
}

QByteArray paddedUnit(const QList<QByteArray> &units, int frame, int size)
{
    QByteArray p = units[frame % units.size()];
    if (p.size() < size)
        p.append(QByteArray(size - p.size(), 0));
    return p;
}

QByteArray mp4TextEntry()
{
    return QByteArray(6, 0) + fixture::be16(1) + QByteArray(35, 0);
}

QByteArray mp4Trak(quint32 trackId, const QByteArray &handler, const QByteArray &sampleEntry,
                   const QByteArray &entryBody, quint32 timeScale, quint32 delta, const QList<quint32> &sizes,
                   const QList<quint32> &offsets, quint32 movieDuration, quint32 width, quint32 height)
{
    using fixture::box;
    const quint32 samples = quint32(sizes.size());
    const QByteArray stbl = box("stbl",
                                fixture::stsd(sampleEntry, entryBody) + stts(samples, delta) + stscOnePerChunk()
                                    + fixture::stsz(0, sizes) + fixture::stco(offsets));
    const QByteArray dinf =
        box("dinf", fixture::fullBox("dref", 0, 0, fixture::be32(1) + fixture::fullBox("url ", 0, 1, QByteArray())));
    const QByteArray minf = box("minf", dinf + stbl);
    const QByteArray mdia = box("mdia", mdhd(timeScale, samples * delta) + fixture::hdlr(handler) + minf);
    return box("trak", tkhd(trackId, movieDuration, width, height) + mdia);
}

} // namespace bench
