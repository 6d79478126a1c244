// Feeds the input to TQGpsTrack::loadFromStrd as the payload of a strd chunk
// copy laid out the way the AVI reader makes it: "strd", size, payload, NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/tq_gps_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<unsigned char> copy(8 + size + 1, 0);
    std::memcpy(copy.data(), "strd", 4);
    for (int i = 0; i < 4; ++i)
        copy[4 + size_t(i)] = static_cast<unsigned char>((size >> (8 * i)) & 0xFF);
    if (size)
        std::memcpy(copy.data() + 8, data, size);

    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    track.loadFromStrd(copy.data(), int(size));
    // Touch every fix so a wrong count shows up as an overrun.
    unsigned sum = 0;
    for (int i = 0; i < track.count; ++i)
        sum += track.fixes[i].course + track.fixes[i].valid;
    (void)sum;
    return 0;
}
