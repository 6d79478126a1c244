#include "support/camera_recording.h"

namespace fixture {

AviBuilder cameraRecording(const QByteArray &strdText, quint32 frames)
{
    AviBuilder b;
    AviStream video;
    video.header.scale = 1;
    video.header.rate = 30;
    video.header.length = frames;
    video.strf = strfVideo(1280, 720);
    video.strd = strd(strdText);
    b.main.streams = 1;
    b.streams << video;
    b.chunks << AviChunk {"00dc", QByteArray(64, '\x41'), 0x10};
    return b;
}

} // namespace fixture
