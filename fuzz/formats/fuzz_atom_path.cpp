#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/tq_atom_path.h"
#include "formats/tq_gps_track.h"
#include "support/fixture_files.h"

namespace {
// Keeps the reads of the results from being optimised away.
volatile size_t sink;
} // namespace

// The reader works on a stream, so each input goes through a temporary file.
// Every sample buffer is read to its NUL and freed the way callers do; the
// samples (placed by the chunk offsets and, where chunks hold several, the
// sample-to-chunk table) are then decoded into a track as a recording's are.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fixture::Stream stream(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    FILE *file = stream.get();
    if (!file)
        return 0;
    std::vector<unsigned char *> samples;
    TQAtomPath::readTextSamples(file, &samples);
    size_t total = 0;
    for (unsigned char *sample : samples) {
        total += std::strlen(reinterpret_cast<const char *>(sample));
        delete[] sample;
    }

    const TQGpsTrack track(file, TQGpsTrack::SourceMp4Text);
    for (int i = 0; i < track.count; ++i)
        total += track.fixes[i].valid;

    TQAtomPath::readDuration(file);
    int length = 0;
    unsigned char *userData = TQAtomPath::readUserData(file, &length);
    for (int i = 0; i < length; ++i)
        total += userData[i];
    delete[] userData;

    sink = total;
    return 0;
}
