#include "formats/tq_avi_reader.h"

#include <climits>
#include <cstring>
#include <new>

#include "formats/tq_byte_io.h"
#include "formats/tq_riff_codes.h"

// An AVI recording as the cameras write it (sizes little-endian, 32-bit):
//
//   RIFF <size> "AVI "
//     LIST <size> hdrl
//       avih <56>            main header: 14 values (us per frame ... height)
//       LIST <size> strl     one per stream
//         strh <56>          "vids"/"auds"/"txts", handler, flags, ...,
//                            scale, rate, start, length (duration = length
//                            * scale / rate seconds), ...
//         strf <n>           BITMAPINFOHEADER (+ palette) for video
//         strd <n>           camera text: model on the first line, then
//                            "$GPRMC,..." sentences, one a line
//     LIST <size> movi       00dc, 01wb, 02tx ... chunks, padded to even
//     idx1 <n>
//
// The walk reads chunk headers and seeks over data; it stops after the
// header list once a strd chunk has been handled.

namespace {

using tqbytes::containsNoCase;
using tqbytes::le16At;
using tqbytes::le32At;
using tqriff::code;
using tqriff::sameNoCase;

// Positions are 32-bit signed in the stored layout; larger files are not
// walked at all rather than walked with wrapped positions.
constexpr int64_t kMaxFileSize = int64_t(INT32_MAX);

constexpr size_t kProbeTextBytes = 120;
constexpr uint32_t kMainHeaderBytes = 56;
constexpr uint32_t kVideoFormatBytes = 40;

// scale * 1000 wraps in 32 bits as it did in the cameras' own players; the
// quotient is then taken in floating point and truncated toward zero.
int durationFrom(uint32_t scale, uint32_t rate, uint32_t length)
{
    if (rate == 0)
        return 0;
    const uint32_t scaled = scale * 1000u;
    const double ms = double(scaled) / double(rate) * double(length);
    // Beyond INT_MAX the conversion would be undefined; no recording lasts
    // 24 days, so saturate instead of wrapping to a negative duration.
    if (ms >= double(INT_MAX))
        return INT_MAX;
    return int(ms);
}

} // namespace

TQAviReader::TQAviReader(FILE *file, int mode)
    : mode(mode)
    , durationMs(0)
    , walkComplete(false)
    , strdSeen(mode == ModeTelemetry)
    , modelMatched(false)
    , status(-1)
    , strdCopy(nullptr)
    , strdLength(0)
    , file(file)
    , stop(false)
    , videoCount(0)
    , position(0)
    , fileEnd(0)
    , atEnd(true)
{
    std::memset(mainHeader, 0, sizeof(mainHeader));
    std::memset(&audioHeader, 0, sizeof(audioHeader));
    std::memset(videoHeaders, 0, sizeof(videoHeaders));
    std::memset(videoFormats, 0, sizeof(videoFormats));
    std::memset(&textHeader, 0, sizeof(textHeader));
    for (VideoFormat &format : videoFormats)
        format.palette = nullptr;

    if (!file)
        return;
    // Walk from where the caller left the stream (normally its start).
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return;
    const long end = std::ftell(file);
    if (end < 0 || int64_t(end) > kMaxFileSize || end < start || std::fseek(file, start, SEEK_SET) != 0)
        return;
    position = start;
    fileEnd = end;
    atEnd = false;
    readRiff();
}

TQAviReader::~TQAviReader()
{
    release();
}

void TQAviReader::release()
{
    delete[] strdCopy;
    strdCopy = nullptr;
    strdLength = 0;
    for (unsigned char *text : textChunks)
        delete[] text;
    std::vector<unsigned char *>().swap(textChunks);
    for (VideoFormat &format : videoFormats) {
        delete[] format.palette;
        format.palette = nullptr;
    }
}

int TQAviReader::probeDuration(FILE *file, bool hasTarnDat)
{
    if (!file)
        return 0;
    TQAviReader reader(file, ModeProbe);
    const int result = (hasTarnDat || (reader.walkComplete && reader.modelMatched)) ? reader.durationMs : 0;
    reader.release();
    return result;
}

int TQAviReader::probeDuration(FILE *file)
{
    return probeDuration(file, false);
}

bool TQAviReader::isSupported() const
{
    return walkComplete && modelMatched;
}

bool TQAviReader::readAudioFormat(AudioFormat *format)
{
    // Not part of the walk: reads a WAVEFORMATEX at wherever the stream
    // stands, leaving the walk's own state alone.
    unsigned char b[16];
    if (!format || !file || std::fread(b, 1, sizeof(b), file) != sizeof(b))
        return false;
    format->formatTag = le16At(b);
    format->channels = le16At(b + 2);
    format->sampleRate = le32At(b + 4);
    format->bytesPerSecond = le32At(b + 8);
    format->blockAlign = le16At(b + 12);
    format->bitsPerSample = le16At(b + 14);
    return true;
}

void TQAviReader::printFourCC(const char *code)
{
    if (!code)
        return;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            std::printf("%c", c);
        else
            std::printf("[0x%02x]", unsigned(c));
    }
}

// --- primitive reads -------------------------------------------------------

size_t TQAviReader::readAvailable(void *buffer, size_t count)
{
    if (atEnd)
        return 0;
    // A position past the end is only bookkeeping (the stream was not moved
    // there); reading from it meets the end like reading from the end does.
    if (count && position >= fileEnd) {
        atEnd = true;
        return 0;
    }
    const size_t got = count ? std::fread(buffer, 1, count, file) : 0;
    position += int64_t(got);
    if (got < count)
        atEnd = true;
    return got;
}

bool TQAviReader::readBytes(void *buffer, size_t count)
{
    return readAvailable(buffer, count) == count && !atEnd;
}

bool TQAviReader::readU32(uint32_t *value)
{
    unsigned char b[4];
    if (!readBytes(b, 4))
        return false;
    *value = le32At(b);
    return true;
}

bool TQAviReader::readU16(uint16_t *value)
{
    unsigned char b[2];
    if (!readBytes(b, 2))
        return false;
    *value = le16At(b);
    return true;
}

bool TQAviReader::readFourCC(char code[5])
{
    code[4] = 0;
    if (!readBytes(code, 4)) {
        code[0] = 0;
        return false;
    }
    return true;
}

bool TQAviReader::seekTo(int64_t target)
{
    if (atEnd)
        return false;
    if (target < 0) {
        atEnd = true;
        return false;
    }
    // Seeking past the end is allowed, as it is on the stream itself: only a
    // read from there fails. A chunk whose size overruns the file therefore
    // ends its own list, and the enclosing list goes on from its own end.
    // Such a position is kept here only, never handed to the stream.
    if (target <= fileEnd && std::fseek(file, long(target), SEEK_SET) != 0) {
        atEnd = true;
        return false;
    }
    position = target;
    return true;
}

// Copies up to size payload bytes from the current position, never more than
// the file still holds, after prefixLength bytes of prefix, plus one NUL.
unsigned char *TQAviReader::copyPayload(uint32_t size, const unsigned char *prefix, size_t prefixLength, size_t *copied)
{
    *copied = 0;
    const int64_t left = bytesLeft() > 0 ? bytesLeft() : 0;
    const size_t wanted = size_t(int64_t(size) < left ? int64_t(size) : left);
    unsigned char *copy = new (std::nothrow) unsigned char[prefixLength + wanted + 1];
    if (!copy)
        return nullptr;
    if (prefixLength)
        std::memcpy(copy, prefix, prefixLength);
    const size_t got = readAvailable(copy + prefixLength, wanted);
    copy[prefixLength + got] = 0;
    *copied = got;
    // A payload that runs past the end of the file is a read that meets the
    // end: the walk ends here, with the part that exists kept.
    if (got < size)
        atEnd = true;
    return copy;
}

// --- the walk --------------------------------------------------------------

void TQAviReader::readRiff()
{
    walkComplete = false;
    char id[5];
    char form[5];
    uint32_t size = 0;
    if (!readFourCC(id) || !readU32(&size) || !readFourCC(form))
        return;
    if (!sameNoCase(code(id), tqriff::kRiff) || !sameNoCase(code(form), tqriff::kAvi))
        return;
    const int64_t end = position - 4 + int64_t(size);

    while (!stop && !atEnd && position < end) {
        char chunkId[5];
        uint32_t chunkSize = 0;
        if (!readFourCC(chunkId) || !readU32(&chunkSize))
            break;
        const int64_t dataStart = position;
        const uint32_t chunk = code(chunkId);
        const bool junk = sameNoCase(chunk, tqriff::kJunk) || sameNoCase(chunk, tqriff::kPad);
        char listType[5] = {0, 0, 0, 0, 0};
        if (!junk && !readFourCC(listType))
            break;
        const uint32_t type = code(listType);

        if (junk || type == tqriff::kInfo) {
            // skipped
        } else if (type == tqriff::kHdrl) {
            readHdrl(chunkSize);
            if (mode == ModeProbe && strdSeen)
                break;
        } else if (type == tqriff::kMovi) {
            readMovi(chunkSize);
        } else if (chunk == tqriff::kIdx1) {
            // skipped
        } else if (chunkSize == 0) {
            break;
        }
        // No padding byte at this level; the size is unsigned, so the walk
        // always moves forward by at least the 8-byte chunk header.
        if (!seekTo(dataStart + int64_t(chunkSize)))
            break;
    }
    walkComplete = true;
}

void TQAviReader::readHdrl(uint32_t size)
{
    const int64_t start = position;
    char id[5];
    uint32_t avihSize = 0;
    if (!readFourCC(id) || !readU32(&avihSize))
        return;
    readAvih();
    const int64_t end = start + int64_t(size) - 4;
    // Each stream list moves the walk on by at least its 8-byte header.
    while (!atEnd && position < end)
        readStrl();
}

void TQAviReader::readAvih()
{
    uint32_t values[14];
    for (uint32_t &value : values) {
        if (!readU32(&value))
            return;
    }
    static_assert(sizeof(values) == kMainHeaderBytes, "main header is 56 bytes");
    std::memcpy(mainHeader, values, sizeof(mainHeader));
    durationMs = 0;
}

void TQAviReader::readStrl()
{
    enum LastType { None, Video, Audio, Text };

    char listId[5];
    uint32_t listSize = 0;
    char listType[5];
    const int64_t listStart = position;
    if (!readFourCC(listId) || !readU32(&listSize) || !readFourCC(listType))
        return;
    const int64_t listEnd = listStart + 8 + int64_t(listSize);
    // Only the exact upper-case id marks filler here; the cameras write
    // nothing else, and other spellings are walked like a stream list.
    if (code(listId) == tqriff::kJunk) {
        seekTo(listEnd);
        return;
    }

    LastType last = None;
    while (!atEnd && !stop && position < listEnd) {
        const int64_t chunkStart = position;
        char chunkId[5];
        uint32_t chunkSize = 0;
        if (!readFourCC(chunkId) || !readU32(&chunkSize))
            return;
        const int64_t dataStart = position;
        const int64_t subEnd = dataStart + int64_t(chunkSize);
        const uint32_t id = code(chunkId);

        if (sameNoCase(id, tqriff::kStrh)) {
            char streamType[5];
            if (!readFourCC(streamType) || !seekTo(dataStart))
                return;
            const uint32_t type = code(streamType);
            if (type == tqriff::kVids) {
                if (videoCount < 4)
                    readStrh(&videoHeaders[videoCount]);
                last = Video;
            } else if (type == tqriff::kAuds) {
                readStrh(&audioHeader);
                last = Audio;
            } else if (type == tqriff::kTxts) {
                readStrh(&textHeader);
                last = Text;
            } else {
                // A stream we do not know: its header's layout is not ours
                // to guess, so leave the rest of this list unread and go on
                // with the next one.
                seekTo(listEnd);
                return;
            }
        } else if (sameNoCase(id, tqriff::kStrf)) {
            if (last == Video && videoCount < 4) {
                readStrf(&videoFormats[videoCount], chunkSize);
                ++videoCount;
            }
        } else if (sameNoCase(id, tqriff::kStrd)) {
            if (!seekTo(chunkStart))
                return;
            readStrd(chunkSize);
            stop = true;
        }
        if (!seekTo(subEnd))
            return;
    }
    seekTo(listEnd);
}

void TQAviReader::readStrh(StreamHeader *header)
{
    StreamHeader read;
    if (!readFourCC(read.type) || !readFourCC(read.handler))
        return;
    uint32_t *values[] = {
        &read.flags, &read.priorityLanguage, &read.initialFrames,       &read.scale,   &read.rate,
        &read.start, &read.length,           &read.suggestedBufferSize, &read.quality, &read.sampleSize};
    for (uint32_t *value : values) {
        if (!readU32(value))
            return;
    }
    *header = read;
    if (durationMs == 0 && read.scale != 0)
        durationMs = durationFrom(read.scale, read.rate, read.length);
}

void TQAviReader::readStrf(VideoFormat *format, uint32_t size)
{
    VideoFormat read;
    std::memset(&read, 0, sizeof(read));
    read.palette = nullptr;
    if (!readU32(&read.headerSize) || !readU32(&read.width) || !readU32(&read.height) || !readU16(&read.planes)
        || !readU16(&read.bitCount) || !readU32(&read.compression) || !readU32(&read.imageSize)
        || !readU32(&read.xPelsPerMeter) || !readU32(&read.yPelsPerMeter) || !readU32(&read.coloursUsed)
        || !readU32(&read.coloursImportant))
        return;

    // The palette count comes from the file: take no more entries than the
    // chunk (and the file) actually hold, and keep the count in step with
    // what was stored so the record never claims entries it lacks.
    int64_t room = int64_t(size) - int64_t(kVideoFormatBytes);
    if (room > bytesLeft())
        room = bytesLeft();
    const int64_t fits = room > 0 ? room / 3 : 0;
    const uint32_t entries = int64_t(read.coloursImportant) < fits ? read.coloursImportant : uint32_t(fits);
    read.coloursImportant = entries;
    if (entries) {
        read.palette = new (std::nothrow) uint32_t[entries];
        if (!read.palette) {
            read.coloursImportant = 0;
        } else {
            for (uint32_t i = 0; i < entries; ++i) {
                unsigned char b[3];
                if (!readBytes(b, 3)) {
                    read.coloursImportant = i;
                    break;
                }
                read.palette[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
            }
        }
    }
    delete[] format->palette;
    *format = read;
}

void TQAviReader::readStrd(uint32_t size)
{
    if (size == 0)
        return;
    delete[] strdCopy;
    strdCopy = nullptr;
    strdLength = 0;

    unsigned char header[8];
    if (!readBytes(header, sizeof(header)))
        return;

    if (mode == ModeProbe) {
        char text[kProbeTextBytes + 1];
        std::memset(text, 0, sizeof(text));
        // A cut-off file still gives the text it has.
        readAvailable(text, size < kProbeTextBytes ? size : kProbeTextBytes);
        const size_t length = std::strlen(text);
        if (length == 0)
            return;
        // A text made only of line breaks has no first line and matches
        // nothing.
        size_t pos = 0;
        const char *line = nullptr;
        size_t lineLength = 0;
        if (tqbytes::nextLine(text, length, &pos, &line, &lineLength))
            modelMatched = containsNoCase(line, lineLength, "DORNAVELT") || containsNoCase(line, lineLength, "QUESSEL");
        strdSeen = true;
        return;
    }

    // A strd chunk that runs past the end of a cut-off file keeps the part
    // that exists; the copied header and strdLength then both give that
    // length, so a reader of the copy never runs past it.
    size_t copied = 0;
    strdCopy = copyPayload(size, header, sizeof(header), &copied);
    if (!strdCopy)
        return;
    tqbytes::putLe32(strdCopy + 4, uint32_t(copied));
    strdLength = int(copied);
    status = 0;
}

void TQAviReader::readMovi(uint32_t size)
{
    const int64_t end = position + int64_t(size) - 4;
    while (!atEnd && position < end) {
        char id[5];
        uint32_t chunkSize = 0;
        if (!readFourCC(id) || !readU32(&chunkSize))
            return;
        int64_t next = position + int64_t(chunkSize);
        if (next & 1)
            ++next;
        if (id[2] == 't' && id[3] == 'x') {
            if (status == -1)
                status = 1;
            size_t copied = 0;
            if (unsigned char *text = copyPayload(chunkSize, nullptr, 0, &copied))
                textChunks.push_back(text);
        }
        if (!seekTo(next))
            return;
    }
}
