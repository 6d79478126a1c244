// The three places a camera keeps the GPS sentences of a recording, and how
// each fills a TQGpsTrack:
//
//   AVI strd chunk  "strd" size | "DORNAVELT 2CH\r\n$GPRMC,...\r\n$GPGGA,...\r\n$GPRMC,..." NUL
//                   one sentence per line; only lines starting $GNRMC/$GPRMC count
//   MP4 text track  one sentence per sample: "$GPRMC,123519,A,4807.038,N,..."
//   .DAT file       26-byte header ("TARN" ...), then "$GPRMC,...\r\n$GPGGA,...\r\n..."
//                   up to the first NUL or the end of the file
//
// Every sentence buffer lives on the stack of the call that decodes it, so
// several tracks can be built on different pool threads at once.

#include "formats/tq_gps_track.h"

#include <climits>
#include <cstring>
#include <new>

#include "formats/tq_atom_path.h"
#include "formats/tq_avi_reader.h"
#include "formats/tq_byte_io.h"
#include "formats/tq_riff_codes.h"

namespace {

constexpr int kFieldLimit = 51;

// Sentence buffers per source (text and NUL).
constexpr int kStrdLineBuffer = 1024;
constexpr int kSampleBuffer = 256;
constexpr int kDatSentenceBuffer = 256;

constexpr long kDatHeaderSize = 26;

bool startsWith(const char *text, size_t length, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(text, prefix, n) == 0;
}

// An RMC sentence of either talker the cameras' receivers use, without
// its '$' (the .DAT source splits at the '$' signs).
bool isRmcBody(const char *text, size_t length)
{
    return startsWith(text, length, "GNRMC") || startsWith(text, length, "GPRMC");
}

bool isStrdRmcLine(const char *line, size_t length)
{
    return length > 0 && line[0] == '$' && isRmcBody(line + 1, length - 1);
}

// Calls fn(line, length) for every non-empty CR/LF-separated line.
template<typename Fn> void forEachLine(const char *text, size_t size, Fn fn)
{
    size_t pos = 0;
    const char *line = nullptr;
    size_t length = 0;
    while (tqbytes::nextLine(text, size, &pos, &line, &length))
        fn(line, length);
}

// Calls fn(piece, length) for every piece between '$' signs, the one before
// the first '$' included (empty pieces too).
template<typename Fn> void forEachDollarPiece(const char *text, size_t size, Fn fn)
{
    size_t start = 0;
    for (;;) {
        const void *hit = std::memchr(text + start, '$', size - start);
        const size_t end = hit ? size_t(static_cast<const char *>(hit) - text) : size;
        fn(text + start, end - start);
        if (!hit)
            break;
        start = end + 1;
    }
}

// A NUL-terminated copy of at most bufferSize - 1 - prefixLength characters
// of text after prefix, in buffer.
const char *boundedSentence(char *buffer, int bufferSize, const char *prefix, const char *text, size_t length)
{
    const size_t prefixLength = std::strlen(prefix);
    const size_t room = size_t(bufferSize) - 1 - prefixLength;
    const size_t n = length < room ? length : room;
    std::memcpy(buffer, prefix, prefixLength);
    std::memcpy(buffer + prefixLength, text, n);
    buffer[prefixLength + n] = '\0';
    return buffer;
}

} // namespace

bool TQGpsTrack::allocateFixes(int n)
{
    delete[] fixes;
    count = 0;
    fixes = new (std::nothrow) TQGpsFix[size_t(n)]();
    if (!fixes)
        return false;
    count = n;
    return true;
}

bool TQGpsTrack::loadFromAvi(FILE *file)
{
    if (!file)
        return true;
    // The reader frees its copies when it goes out of scope.
    TQAviReader reader(file, TQAviReader::ModeTelemetry);
    // Text chunks of the movi list (status 1) are not decoded: a file
    // without a strd chunk gives an empty track.
    if (reader.status == 0 && reader.strdCopy && reader.strdLength > 0)
        loadFromStrd(reader.strdCopy, reader.strdLength);
    return true;
}

bool TQGpsTrack::loadFromStrd(const unsigned char *chunk, int length)
{
    // The copy holds the 8-byte header, length payload bytes and a NUL; the
    // payload is read no further than length even if the NUL is missing.
    if (!chunk || length <= 0)
        return false;
    if (tqbytes::le32At(chunk) != tqriff::kStrd)
        return false;
    const char *text = reinterpret_cast<const char *>(chunk) + 8;
    const void *nul = std::memchr(text, '\0', size_t(length));
    const size_t size = nul ? size_t(static_cast<const char *>(nul) - text) : size_t(length);

    int lines = 0;
    forEachLine(text, size, [&lines](const char *line, size_t n) {
        if (isStrdRmcLine(line, n))
            ++lines;
    });
    if (lines == 0)
        return false;

    // For this source the position alone decides; the status flag is not
    // looked at.
    statusCounts = false;
    if (!allocateFixes(lines))
        return false;

    int index = 0;
    char sentence[kStrdLineBuffer];
    forEachLine(text, size, [&](const char *line, size_t n) {
        if (!isStrdRmcLine(line, n))
            return;
        parseRmc(boundedSentence(sentence, kStrdLineBuffer, "", line, n), index, kFieldLimit);
        if (hasPosition(fixes[index]))
            hasFix = true;
        ++index;
    });
    return true;
}

bool TQGpsTrack::loadFromMp4(FILE *file)
{
    if (!file)
        return true;
    std::vector<unsigned char *> samples;
    TQAtomPath::readTextSamples(file, &samples);
    loadSamples(&samples);
    return true;
}

bool TQGpsTrack::loadSamples(std::vector<unsigned char *> *samples)
{
    if (!samples)
        return true;
    const size_t total = samples->size();
    const int n = total > size_t(INT_MAX) ? INT_MAX : int(total);
    statusCounts = true;
    if (n > 0 && allocateFixes(n)) {
        char sentence[kSampleBuffer];
        for (int i = 0; i < n; ++i) {
            // Every sample is decoded, whatever sentence it holds: the
            // fixes keep the samples' one-per-second spacing.
            const char *text = reinterpret_cast<const char *>((*samples)[size_t(i)]);
            const size_t length = text ? strnlen(text, kSampleBuffer - 1) : 0;
            parseRmc(boundedSentence(sentence, kSampleBuffer, "", text ? text : "", length), i, kFieldLimit);
            if (hasPosition(fixes[i]))
                hasFix = true;
        }
    }
    for (unsigned char *sample : *samples)
        delete[] sample;
    samples->clear();
    samples->shrink_to_fit();
    return true;
}

bool TQGpsTrack::loadFromDat(FILE *file)
{
    if (!file)
        return true;
    // Read no more than the file holds, whatever the text claims.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return true;
    const long end = std::ftell(file);
    if (end <= kDatHeaderSize)
        return true;
    if (std::fseek(file, kDatHeaderSize, SEEK_SET) != 0)
        return true;
    const size_t want = size_t(end - kDatHeaderSize);
    char *text = new (std::nothrow) char[want];
    if (!text)
        return true;
    const size_t got = std::fread(text, 1, want, file);
    const void *nul = std::memchr(text, '\0', got);
    const size_t size = nul ? size_t(static_cast<const char *>(nul) - text) : got;

    int pieces = 0;
    forEachDollarPiece(text, size, [&](const char *piece, size_t n) {
        if (isRmcBody(piece, n) && pieces < INT_MAX)
            ++pieces;
    });

    statusCounts = true;
    if (pieces > 0 && allocateFixes(pieces)) {
        int index = 0;
        char sentence[kDatSentenceBuffer];
        forEachDollarPiece(text, size, [&](const char *piece, size_t n) {
            if (index >= count || !isRmcBody(piece, n))
                return;
            // A piece runs to the next '$', the line break after its
            // sentence included.
            parseRmc(boundedSentence(sentence, kDatSentenceBuffer, "$", piece, n), index, kFieldLimit);
            if (hasPosition(fixes[index]))
                hasFix = true;
            ++index;
        });
    }
    delete[] text;
    return true;
}
