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
//   stsc  size, 'stsc', version/flags, entry count,
//         [first chunk (counted from 1), samples per chunk,
//          sample description index], 12 bytes each; optional
//   stco  size, 'stco', version/flags, entry count,
//         chunk offsets (32-bit file offsets)
//
// The cameras store one sample per chunk (no stsc, or one that says 1
// everywhere): the i-th chunk offset is the i-th sample's. Files written by
// common muxers (a clip trimmed or re-muxed with ffmpeg) put several samples
// in a chunk, stored back to back; stsc then says how many each chunk holds.
//
//   stsc (1, 1, 1) (3, 2, 1)   chunks 1 and 2 hold one sample each, every
//                              chunk from 3 on holds two
//
// A QuickTime text sample at its offset:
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
// "stsc": header, version/flags, then entry count and the 12-byte entries.
constexpr unsigned kStscCountOffset = 12;
constexpr unsigned kStscTableOffset = 16;
constexpr unsigned kStscEntryValues = 3;
// Every text sample starts with a 16-bit length that is skipped.
constexpr unsigned kTextLengthBytes = 2;
// Each sample buffer holds the text, then zeros (at least one NUL).
constexpr unsigned kSampleZeroTail = 3;

// Number of entries of entryBytes each of a table at boxOffset + tableOffset
// that lie both inside the box and inside the file: counts come from the
// file and must not size an allocation on their own.
uint32_t tableRoom(uint32_t boxOffset, uint32_t boxSize, unsigned tableOffset, uint32_t total, unsigned entryBytes = 4)
{
    const uint64_t start = uint64_t(boxOffset) + tableOffset;
    const uint64_t end = std::min<uint64_t>(uint64_t(boxOffset) + boxSize, total);
    return end > start ? uint32_t((end - start) / entryBytes) : 0;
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

// One rule of the sample-to-chunk table: from firstChunk (counted from 1)
// on, every chunk holds perChunk samples, until the next rule.
struct ChunkRule {
    uint32_t firstChunk;
    uint32_t perChunk;
};

// The stsc rules of the sample table at [stblOffset, stblOffset + stblSize),
// as many as the box and the file hold; none when there is no stsc.
std::vector<ChunkRule> readChunkRules(FILE *file, uint32_t stblOffset, uint32_t stblSize, uint32_t total)
{
    std::vector<ChunkRule> rules;
    TQAtomPath path(file);
    path.setPath("stbl", "stsc", nullptr);
    path.find(stblOffset, stblSize, 0);
    uint32_t count = 0;
    if (!path.found || !seekTo(file, uint64_t(path.offsets[1]) + kStscCountOffset) || !readBe32(file, &count))
        return rules;
    const uint32_t room = tableRoom(path.offsets[1], path.sizes[1], kStscTableOffset, total, 4 * kStscEntryValues);
    const std::vector<uint32_t> values =
        readTable(file, uint64_t(path.offsets[1]) + kStscTableOffset, std::min(count, room) * kStscEntryValues);
    rules.reserve(values.size() / kStscEntryValues);
    for (size_t i = 0; i + kStscEntryValues <= values.size(); i += kStscEntryValues)
        rules.push_back({values[i], values[i + 1]});
    return rules;
}

bool oneSamplePerChunk(const std::vector<ChunkRule> &rules)
{
    return std::all_of(rules.begin(), rules.end(), [](const ChunkRule &r) { return r.perChunk == 1; });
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
    const std::vector<ChunkRule> rules = readChunkRules(file, stblOffset, stblSize, total);
    const bool oneEach = oneSamplePerChunk(rules);

    // One sample per chunk: as many samples as chunk offsets (a fixed size
    // does not look at the sample count) or sizes, whichever is fewer.
    // Otherwise the sample count says how many there are; samples of a
    // fixed size that lie in the file number at most its size over theirs.
    uint32_t sampleTotal = 0;
    if (oneEach)
        sampleTotal = sampleSize != 0 ? entryCount : std::min(uint32_t(sizeTable.size()), entryCount);
    else
        sampleTotal = sampleSize != 0 ? std::min(sampleCount, total / sampleSize) : uint32_t(sizeTable.size());
    const std::vector<uint32_t> chunkOffsets = readTable(file, uint64_t(stcoOffset) + kStcoTableOffset,
                                                         oneEach ? std::min(sampleTotal, entryCount) : entryCount);

    // Samples of a well-formed file never overlap, so together they need at most
    // the file's bytes plus their zero tails; a table that points every
    // entry at one large sample stops here instead of exhausting memory.
    const size_t expected = oneEach ? chunkOffsets.size() : sampleTotal;
    uint64_t budget = uint64_t(total) + uint64_t(kSampleZeroTail) * expected;
    samples->reserve(samples->size() + std::min<size_t>(expected, total / 4));
    // Copies the text of the sample of size bytes at offset; false once
    // nothing more can be kept.
    const auto take = [&](uint64_t offset, uint32_t size) {
        const uint64_t textStart = offset + kTextLengthBytes;
        // Below 2 bytes there is no text; past the end of the file only the
        // bytes that exist are read.
        const uint64_t length = bytesInFile(textStart, size > kTextLengthBytes ? size - kTextLengthBytes : 0, total);
        const uint64_t bufferSize = length + kSampleZeroTail;
        if (bufferSize > budget)
            return false;
        budget -= bufferSize;
        unsigned char *buffer = new (std::nothrow) unsigned char[size_t(bufferSize)]();
        if (!buffer)
            return false;
        if (length > 0 && seekTo(file, textStart))
            std::fread(buffer, 1, size_t(length), file);
        samples->push_back(buffer);
        return true;
    };
    const auto sizeOf = [&](size_t sample) { return sampleSize != 0 ? sampleSize : sizeTable[sample]; };

    if (oneEach) {
        for (size_t i = 0; i < chunkOffsets.size(); ++i) {
            if (!take(chunkOffsets[i], sizeOf(i)))
                break;
        }
        return true;
    }

    // The rules are taken in table order, each from its first chunk on; a
    // chunk before the first rule holds one sample. The samples of a chunk
    // lie back to back from its offset. Every step takes a sample or moves
    // to the next chunk, so the walk ends after samples plus chunks steps.
    size_t sample = 0;
    size_t nextRule = 0;
    uint32_t perChunk = 1;
    for (size_t chunk = 0; chunk < chunkOffsets.size() && sample < sampleTotal; ++chunk) {
        const uint64_t chunkNumber = uint64_t(chunk) + 1;
        while (nextRule < rules.size() && rules[nextRule].firstChunk <= chunkNumber)
            perChunk = rules[nextRule++].perChunk;
        uint64_t offset = chunkOffsets[chunk];
        for (uint32_t k = 0; k < perChunk && sample < sampleTotal; ++k, ++sample) {
            const uint32_t size = sizeOf(sample);
            if (!take(offset, size))
                return true;
            offset += size;
        }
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
