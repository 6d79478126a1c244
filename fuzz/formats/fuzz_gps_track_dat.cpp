// Writes the input as a whole companion .DAT file (header included) and
// builds a track from it.
#include <cstddef>
#include <cstdint>

#include "formats/tq_gps_track.h"
#include "support/fixture_files.h"

namespace {
volatile unsigned sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const fixture::Stream stream(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!stream.get())
        return 0;
    const TQGpsTrack track(stream.get(), TQGpsTrack::SourceDatFile);
    unsigned sum = 0;
    for (int i = 0; i < track.count; ++i)
        sum += track.fixes[i].course + track.fixes[i].valid;
    sink = sum;
    return 0;
}
