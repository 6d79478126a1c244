// Splits the input at line feeds into text samples (each in an exact-size
// new[] buffer with its NUL, as the atom path reader hands them over) and
// decodes them with TQGpsTrack::loadSamples, which frees them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/tq_gps_track.h"

namespace {
// Keeps the reads of the fixes from being optimised away.
volatile unsigned sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<unsigned char *> samples;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n')
            continue;
        const size_t n = i - start;
        unsigned char *sample = new unsigned char[n + 1];
        if (n)
            std::memcpy(sample, data + start, n);
        sample[n] = 0;
        samples.push_back(sample);
        start = i + 1;
    }

    TQGpsTrack track(nullptr, TQGpsTrack::SourceMp4Text);
    track.loadSamples(&samples);
    unsigned sum = 0;
    for (int i = 0; i < track.count; ++i)
        sum += track.fixes[i].course + track.fixes[i].valid;
    sink = sum;
    // loadSamples owns and frees the buffers; anything left would leak.
    for (unsigned char *sample : samples)
        delete[] sample;
    return 0;
}
