#include "media/audio_gain.h"

#include <cmath>

namespace tqav {

void applyGain(qint16 *samples, qint64 count, double gain)
{
    if (!samples || count <= 0)
        return;
    if (!(gain > 0.0)) { // also NaN
        for (qint64 i = 0; i < count; ++i)
            samples[i] = 0;
        return;
    }
    if (gain == 1.0)
        return;
    for (qint64 i = 0; i < count; ++i) {
        const double v = std::lround(samples[i] * gain);
        samples[i] = static_cast<qint16>(qBound(-32768.0, v, 32767.0));
    }
}

} // namespace tqav
