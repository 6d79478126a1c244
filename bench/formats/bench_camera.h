#ifndef BENCH_BENCH_CAMERA_H
#define BENCH_BENCH_CAMERA_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "support/h264_clip.h"
#include "support/riff_writer.h"

// Stream headers and video payloads of the camera's recordings, shared by
// the benchmarks that build recordings of their own: the same layout
// everywhere, so the figures of one benchmark can be set beside another's.
namespace bench {

// An H.264 channel of `frames` frames at `fps`, no strd.
fixture::AviStream cameraVideo(quint32 width, quint32 height, quint32 fps, quint32 frames);
// 16 kHz mono PCM, stated the camera's way: 2-byte samples at 1/32000 s.
fixture::AviStream cameraAudio(quint32 seconds);
// The text stream: one sentence a second.
fixture::AviStream cameraText(quint32 seconds);

// Real H.264 of a flat grey 1080p picture, 30 frames at 30 fps, one key
// frame, encoded in folder: the peers decode the first frames of a stream
// to learn its parameters, and filler bytes would send them down their
// error paths instead. False without ffmpeg (with libx264).
bool encodeGreyClip(const QString &folder, fixture::H264Clip *clip);
// Access unit frame % count, followed by zero bytes up to size (trailing
// zeros are legal after a NAL unit), so chunk sizes follow a camera's bit
// rate.
QByteArray paddedUnit(const QList<QByteArray> &units, int frame, int size);

// The body of a QuickTime "text" sample entry: reserved bytes, data
// reference 1, the rest zero.
QByteArray mp4TextEntry();
// A trak as the cameras write it, every sample in a chunk of its own:
// tkhd (movieDuration in the movie's time scale), mdia { mdhd, hdlr,
// minf { dinf, stbl { stsd, stts (one run of delta), stsc, stsz, stco } } }.
QByteArray mp4Trak(quint32 trackId, const QByteArray &handler, const QByteArray &sampleEntry,
                   const QByteArray &entryBody, quint32 timeScale, quint32 delta, const QList<quint32> &sizes,
                   const QList<quint32> &offsets, quint32 movieDuration, quint32 width = 0, quint32 height = 0);

} // namespace bench

#endif // BENCH_BENCH_CAMERA_H
