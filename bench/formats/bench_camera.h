#ifndef BENCH_BENCH_CAMERA_H
#define BENCH_BENCH_CAMERA_H

#include <QtGlobal>

#include "support/riff_writer.h"

// Stream headers of the camera's recordings, shared by the benchmarks that
// build recordings of their own: the same layout everywhere, so the figures
// of one benchmark can be set beside another's.
namespace bench {

// An H.264 channel of `frames` frames at `fps`, no strd.
fixture::AviStream cameraVideo(quint32 width, quint32 height, quint32 fps, quint32 frames);
// 16 kHz mono PCM, stated the camera's way: 2-byte samples at 1/32000 s.
fixture::AviStream cameraAudio(quint32 seconds);
// The text stream: one sentence a second.
fixture::AviStream cameraText(quint32 seconds);

} // namespace bench

#endif // BENCH_BENCH_CAMERA_H
