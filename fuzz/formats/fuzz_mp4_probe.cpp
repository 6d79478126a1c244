#include <cstddef>
#include <cstdint>

#include "formats/tq_mp4_probe.h"
#include "support/fixture_files.h"

namespace {
// Keeps the reads of the results from being optimised away.
volatile unsigned sink;
} // namespace

// The probe reads a stream, so each input goes through a temporary file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fixture::Stream stream(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    FILE *file = stream.get();
    if (!file)
        return 0;
    TQMp4Probe::probeDuration(file);
    const TQMp4Probe userData(file, TQMp4Probe::ModeUserData);
    // Touch the copy so a wrong length shows up under the sanitizer.
    unsigned sum = 0;
    for (int i = 0; i < userData.udatLength; ++i)
        sum += userData.udatCopy[i];
    sink = sum;
    return 0;
}
