#include <cstddef>
#include <cstdint>

#include "formats/tq_avi_reader.h"
#include "support/fixture_files.h"

// First byte picks what runs on the rest, written to a real temporary file:
// 0 telemetry walk, 1 probe walk, 2 probeDuration without a .DAT file,
// 3 probeDuration with one.
static volatile unsigned sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int choice = data[0] & 3;
    const fixture::Stream stream(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    FILE *file = stream.get();
    if (!file)
        return 0;

    if (choice < 2) {
        TQAviReader reader(file, choice == 0 ? TQAviReader::ModeTelemetry : TQAviReader::ModeProbe);
        // Touch what the walk left behind so a stale or short copy shows up.
        unsigned sum = 0;
        if (reader.strdCopy) {
            for (int i = 0; i < 8 + reader.strdLength + 1; ++i)
                sum += reader.strdCopy[i];
        }
        for (const unsigned char *text : reader.textChunks) {
            for (const unsigned char *p = text; *p; ++p)
                sum += *p;
        }
        for (int i = 0; i < reader.videoCount; ++i) {
            const TQAviReader::VideoFormat &format = reader.videoFormats[i];
            for (uint32_t j = 0; j < format.coloursImportant; ++j)
                sum += format.palette[j];
        }
        sink = sum;
        std::rewind(file);
        TQAviReader::AudioFormat audio;
        reader.readAudioFormat(&audio);
        (void)reader.isSupported();
        reader.release();
    } else {
        (void)TQAviReader::probeDuration(file, choice == 3);
    }
    return 0;
}
