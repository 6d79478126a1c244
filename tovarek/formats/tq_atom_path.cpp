#include "formats/tq_atom_path.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <new>

#include "formats/tq_box_types.h"
#include "formats/tq_box_walk.h"
#include "formats/tq_byte_io.h"

// The text track's sample table, as the cameras write it:
//
//   stsd  size, 'stsd', version/flags, entry count 1,
//         entry size, 't' 'e' 'x' 't' ...     format at box offset 20
//   stsz  size, 'stsz', version/flags,
//         sample size (0: one size per sample follows), sample count,
//         [sizes, 32-bit each]
//   stco  size, 'stco', version/flags, entry count,
//         chunk offsets (32-bit file offsets), one sample per chunk
//
// A QuickTime text sample at its chunk offset:
//   00 2A  '$' 'G' 'P' 'R' 'M' 'C' ...   16-bit text length (not trusted:
//                                        the stored sample size wins), text

namespace {

using tqbytes::bytesInFile;
using tqbytes::fileSize32;
using tqbytes::readBe32;
using tqbytes::seekTo;

constexpr unsigned kBoxHeaderSize = TQBoxWalk::kHeaderSize;
// "stsd": header, version/flags, entry count, first entry's size.
constexpr unsigned kStsdFormatOffset = 20;
constexpr unsigned kFormatBytes = 10;
// "stsz": header, version/flags, then sample size and count.
constexpr unsigned kStszFieldsOffset = 12;
constexpr unsigned kStszTableOffset = 20;
// "stco": header, version/flags, then entry count and the offsets.
constexpr unsigned kStcoCountOffset = 12;
constexpr unsigned kStcoTableOffset = 16;
// Every text sample starts with a 16-bit length that is skipped.
constexpr unsigned kTextLengthBytes = 2;
// Each sample buffer holds the text, then zeros (at least one NUL).
constexpr unsigned kSampleZeroTail = 3;

// Number of 32-bit entries of a table at boxOffset + tableOffset that lie
// both inside the box and inside the file: counts come from the file and
// must not size an allocation on their own.
uint32_t tableRoom(uint32_t boxOffset, uint32_t boxSize, unsigned tableOffset, uint32_t total)
{
    const uint64_t start = uint64_t(boxOffset) + tableOffset;
    const uint64_t end = std::min<uint64_t>(uint64_t(boxOffset) + boxSize, total);
    return end > start ? uint32_t((end - start) / 4) : 0;
}

// Reads entries big-endian values at position; keeps those fully read.
std::vector<uint32_t> readTable(FILE *file, uint64_t position, uint32_t entries)
{
    std::vector<uint32_t> table;
    if (entries == 0 || !seekTo(file, position))
        return table;
    table.reserve(entries);
    uint32_t value = 0;
    while (table.size() < entries && readBe32(file, &value))
        table.push_back(value);
    return table;
}

bool samplesOf(FILE *file, std::vector<unsigned char *> *samples)
{
    const uint32_t total = fileSize32(file);

    TQAtomPath path(file);
    path.setPath("moov", "trak", "mdia", "minf", "stbl", "stsd", nullptr);
    path.formatFilter = true;
    std::memcpy(path.format, "text", 4);
    path.find(0, total, 0);
    if (!path.found)
        return false;

    const uint32_t stblOffset = path.offsets[4];
    const uint32_t stblSize = path.sizes[4];

    path.setPath("stbl", "stsz", nullptr);
    path.find(stblOffset, stblSize, 0);
    if (!path.found)
        return true;
    const uint32_t stszOffset = path.offsets[1];
    const uint32_t stszSize = path.sizes[1];

    uint32_t sampleSize = 0;
    uint32_t sampleCount = 0;
    if (!seekTo(file, uint64_t(stszOffset) + kStszFieldsOffset) || !readBe32(file, &sampleSize)
        || !readBe32(file, &sampleCount))
        return true;
    if (sampleSize == 0 && sampleCount == 0)
        return true;
    std::vector<uint32_t> sizeTable;
    if (sampleSize == 0) {
        const uint32_t entries = std::min(sampleCount, tableRoom(stszOffset, stszSize, kStszTableOffset, total));
        sizeTable = readTable(file, uint64_t(stszOffset) + kStszTableOffset, entries);
    }

    path.setPath("stbl", "stco", nullptr);
    path.find(stblOffset, stblSize, 0);
    if (!path.found)
        return true;
    const uint32_t stcoOffset = path.offsets[1];
    const uint32_t stcoSize = path.sizes[1];

    uint32_t entryCount = 0;
    if (!seekTo(file, uint64_t(stcoOffset) + kStcoCountOffset) || !readBe32(file, &entryCount))
        return true;
    entryCount = std::min(entryCount, tableRoom(stcoOffset, stcoSize, kStcoTableOffset, total));
    const uint32_t n = sampleSize != 0 ? entryCount : std::min(uint32_t(sizeTable.size()), entryCount);
    const std::vector<uint32_t> chunkOffsets = readTable(file, uint64_t(stcoOffset) + kStcoTableOffset, n);

    // Samples of a well-formed file never overlap, so together they need at most
    // the file's bytes plus their zero tails; a table that points every
    // entry at one large sample stops here instead of exhausting memory.
    uint64_t budget = uint64_t(total) + uint64_t(kSampleZeroTail) * chunkOffsets.size();
    samples->reserve(samples->size() + chunkOffsets.size());
    for (size_t i = 0; i < chunkOffsets.size(); ++i) {
        const uint32_t size = sampleSize != 0 ? sampleSize : sizeTable[i];
        const uint64_t textStart = uint64_t(chunkOffsets[i]) + kTextLengthBytes;
        // Below 2 bytes there is no text; past the end of the file only the
        // bytes that exist are read.
        const uint64_t length = bytesInFile(textStart, size > kTextLengthBytes ? size - kTextLengthBytes : 0, total);
        const uint64_t bufferSize = length + kSampleZeroTail;
        if (bufferSize > budget)
            break;
        budget -= bufferSize;
        unsigned char *buffer = new (std::nothrow) unsigned char[size_t(bufferSize)]();
        if (!buffer)
            break;
        if (length > 0 && seekTo(file, textStart))
            std::fread(buffer, 1, size_t(length), file);
        samples->push_back(buffer);
    }
    return true;
}

} // namespace

TQAtomPath::TQAtomPath()
    : TQAtomPath(nullptr)
{ }

TQAtomPath::TQAtomPath(FILE *stream)
    : file(stream)
{
    setPath(nullptr);
}

void TQAtomPath::setPath(const char *type, ...)
{
    found = false;
    pathLength = 0;
    std::memset(types, 0, sizeof types);
    std::memset(offsets, 0, sizeof offsets);
    std::memset(sizes, 0, sizeof sizes);
    formatFilter = false;
    std::memset(format, 0, sizeof format);

    va_list args;
    va_start(args, type);
    for (const char *t = type; t; t = va_arg(args, const char *)) {
        if (pathLength < MaxLevels)
            types[pathLength++] = tqbox::type(t);
    }
    va_end(args);
}

void TQAtomPath::find(unsigned start, unsigned size, int level)
{
    // The recursion goes one level per path entry, so at most MaxLevels deep.
    if (!file || found || level < 0 || level >= pathLength)
        return;
    TQBoxWalk boxes(file, start, size);
    while (!found && boxes.next()) {
        if (boxes.type() != types[level])
            continue;
        offsets[level] = boxes.offset();
        sizes[level] = boxes.size();
        if (level == pathLength - 1) {
            found = !formatFilter || matchesFormat(boxes.type(), boxes.offset(), boxes.size());
        } else {
            uint32_t childStart = 0;
            uint32_t childSize = 0;
            if (boxes.children(&childStart, &childSize))
                find(childStart, childSize, level + 1);
        }
    }
}

void TQAtomPath::findInFile()
{
    if (file)
        find(0, fileSize32(file), 0);
}

bool TQAtomPath::matchesFormat(uint32_t type, unsigned boxStart, unsigned boxSize)
{
    if (!file || type != tqbox::kStsd)
        return false;
    char entryFormat[kFormatBytes] = {};
    const size_t wanted = boxSize > kStsdFormatOffset ? std::min(boxSize - kStsdFormatOffset, kFormatBytes) : 0;
    if (wanted > 0 && seekTo(file, uint64_t(boxStart) + kStsdFormatOffset))
        std::fread(entryFormat, 1, wanted, file);
    return std::memcmp(entryFormat, format, strnlen(format, sizeof format)) == 0;
}

bool TQAtomPath::readTextSamples(FILE *file, std::vector<unsigned char *> *samples)
{
    if (!file || !samples)
        return false;
    try {
        return samplesOf(file, samples);
    } catch (const std::bad_alloc &) {
        // The buffers appended so far belong to the caller.
        return true;
    }
}

int TQAtomPath::readDuration(FILE *file)
{
    if (!file)
        return 0;
    TQAtomPath path(file);
    path.setPath("moov", "mvhd", nullptr);
    path.findInFile();
    uint32_t timeScale = 0;
    uint32_t duration = 0;
    // Time scale at box offset 20, duration at 24.
    if (!path.found || !seekTo(file, uint64_t(path.offsets[1]) + 20) || !readBe32(file, &timeScale)
        || !readBe32(file, &duration))
        return 0;
    return tqbytes::unitsToMs(duration, timeScale);
}

unsigned char *TQAtomPath::readUserData(FILE *file, int *length)
{
    if (length)
        *length = 0;
    if (!file)
        return nullptr;
    TQAtomPath path(file);
    path.setPath("udat", nullptr);
    path.findInFile();
    if (!path.found)
        return nullptr;
    const uint32_t total = fileSize32(file);
    const uint64_t payloadStart = uint64_t(path.offsets[0]) + kBoxHeaderSize;
    const uint32_t boxSize = path.sizes[0];
    // The length is reported as an int.
    const uint64_t payload = std::min<uint64_t>(
        bytesInFile(payloadStart, boxSize > kBoxHeaderSize ? boxSize - kBoxHeaderSize : 0, total), INT_MAX);
    unsigned char *buffer = new (std::nothrow) unsigned char[size_t(std::max<uint64_t>(payload, 1))]();
    if (!buffer)
        return nullptr;
    size_t got = 0;
    if (payload > 0 && seekTo(file, payloadStart))
        got = std::fread(buffer, 1, size_t(payload), file);
    if (length)
        *length = int(got);
    return buffer;
}
