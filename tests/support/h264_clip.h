#ifndef SUPPORT_H264_CLIP_H
#define SUPPORT_H264_CLIP_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace fixture {

// Real H.264 made by the ffmpeg command (libx264, no B-frames), split into
// access units the way the cameras store them in AVI chunks.
struct H264Clip {
    QByteArray sps; // the first SPS and PPS, without start codes
    QByteArray pps;
    QList<QByteArray> annexB; // one access unit per frame, every NAL after
        // a 4-byte start code; key frame first
    QList<QByteArray> lengthPrefixed; // the same units as MP4 samples (32-bit NAL sizes)
};

// Encodes frames of the lavfi source (e.g. "testsrc=size=160x96:rate=10")
// with a key frame every gop frames, using folder for the raw stream.
// False when ffmpeg is missing or fails, or the result is not one access
// unit per frame starting with an SPS.
bool encodeH264Clip(const QString &folder, const QString &source, int frames, int gop, H264Clip *clip);

} // namespace fixture

#endif // SUPPORT_H264_CLIP_H
