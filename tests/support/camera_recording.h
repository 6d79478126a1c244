#ifndef SUPPORT_CAMERA_RECORDING_H
#define SUPPORT_CAMERA_RECORDING_H

#include <QByteArray>
#include <QtGlobal>

#include "support/riff_writer.h"

namespace fixture {

// The model line the supported camera writes first in its strd chunk.
constexpr char kCameraModelLine[] = "DORNAVELT 2CH\r\n";

// A recording shaped like the camera's, cut to what the recording list
// reads: one 1280x720 H.264 channel of `frames` frames at 30 fps whose strd
// chunk holds strdText, and one key frame in movi. Returns the builder, so
// that a test can change more before build().
AviBuilder cameraRecording(const QByteArray &strdText, quint32 frames);

} // namespace fixture

#endif // SUPPORT_CAMERA_RECORDING_H
