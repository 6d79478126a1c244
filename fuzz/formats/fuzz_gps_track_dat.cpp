// Writes the input as a whole companion .DAT file (header included) and
// builds a track from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "formats/tq_gps_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FILE *file = std::tmpfile();
    if (!file)
        return 0;
    if (size && std::fwrite(data, 1, size, file) != size) {
        std::fclose(file);
        return 0;
    }
    std::rewind(file);
    {
        TQGpsTrack track(file, TQGpsTrack::SourceDatFile);
        unsigned sum = 0;
        for (int i = 0; i < track.count; ++i)
            sum += track.fixes[i].course + track.fixes[i].valid;
        (void)sum;
    }
    std::fclose(file);
    return 0;
}
