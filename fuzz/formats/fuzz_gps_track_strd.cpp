// Feeds the input to TQGpsTrack::loadFromStrd as the payload of a strd chunk
// copy laid out the way the AVI reader makes it: "strd", size, payload, NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>

#include "formats/tq_gps_track.h"
#include "support/riff_writer.h"

namespace {
// Keeps the reads of the fixes from being optimised away.
volatile unsigned sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QByteArray chunk = fixture::strd(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    // An exact-size buffer, so reading past the NUL shows up.
    std::vector<unsigned char> copy(size_t(chunk.size()) + 1, 0);
    std::memcpy(copy.data(), chunk.constData(), size_t(chunk.size()));

    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    track.loadFromStrd(copy.data(), int(size));
    // Touch every fix so a wrong count shows up as an overrun.
    unsigned sum = 0;
    for (int i = 0; i < track.count; ++i)
        sum += track.fixes[i].course + track.fixes[i].valid;
    sink = sum;
    return 0;
}
