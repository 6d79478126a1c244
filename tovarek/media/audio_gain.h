#ifndef MEDIA_AUDIO_GAIN_H
#define MEDIA_AUDIO_GAIN_H

#include <QtGlobal>

namespace tqav {

// Multiplies signed 16-bit samples by `gain` in place, clipping to the sample
// range: the volume slider goes up to 10 times the recording's level.
void applyGain(qint16 *samples, qint64 count, double gain);

} // namespace tqav

#endif // MEDIA_AUDIO_GAIN_H
