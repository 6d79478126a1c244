#include "formats/tq_mp4_probe.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

// Every box starts with a 32-bit big-endian size that counts the 8-byte
// header, then its type. The two boxes the probe reads:
//
//   00 00 00 6C 'm' 'v' 'h' 'd'   size 108, movie header
//   00 00 00 00                   version 0 and flags (version not looked at)
//   xx xx xx xx  xx xx xx xx      creation and modification time
//   00 00 03 E8                   time scale: 1000 units per second
//   00 00 F4 24                   duration: 62500 units = 62.5 s
//
//   00 00 00 15 'E' 'M' 'T' 'O'   size 21, written by the camera
//   'r' 'e' 'c' '-' 'v' 'e' 'l' 'k' 'o' 'r' '-' '2' 00
//                                 text naming the camera model, NUL-ended

namespace {

constexpr uint32_t fourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

constexpr uint32_t typeMvhd = fourCC("mvhd");
constexpr uint32_t typeUdat = fourCC("udat");
constexpr uint32_t typeEmto = fourCC("EMTO");

// Boxes whose payload is a sequence of boxes.
constexpr uint32_t containerTypes[] = {
    fourCC("moov"), fourCC("trak"), fourCC("udta"), fourCC("tref"), fourCC("imap"),
    fourCC("mdia"), fourCC("minf"), fourCC("stbl"), fourCC("edts"), fourCC("mdra"),
    fourCC("rmra"), fourCC("imag"), fourCC("vnrp"), fourCC("dinf"),
};

const char *const modelWords[] = {"VELKOR", "TRUSKO", "PLIM", "LUDREV"};

constexpr unsigned boxHeaderSize = 8;
constexpr unsigned mvhdFieldsSize = 20;
constexpr unsigned emtoMaxBytes = 1024;
// Real recordings nest boxes about eight deep; a crafted file must not
// exhaust the stack.
constexpr int maxDepth = 32;

bool isContainer(uint32_t type)
{
    for (uint32_t t : containerTypes) {
        if (t == type)
            return true;
    }
    return false;
}

bool seekTo(FILE *file, uint64_t position)
{
    return position <= uint64_t(LONG_MAX) && std::fseek(file, long(position), SEEK_SET) == 0;
}

bool readBe32(FILE *file, uint32_t *value)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4)
        return false;
    *value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

uint32_t beAt(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// File size, clamped to the 32-bit positions the walk uses.
uint32_t fileSize(FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file);
    if (size <= 0)
        return 0;
    return uint64_t(size) > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

bool namesSupportedModel(const char *text)
{
    char upper[emtoMaxBytes + 1];
    size_t i = 0;
    for (; text[i] != '\0' && i < emtoMaxBytes; ++i)
        upper[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    upper[i] = '\0';
    for (const char *word : modelWords) {
        if (std::strstr(upper, word))
            return true;
    }
    return false;
}

} // namespace

int TQMp4Probe::probeDuration(FILE *file)
{
    const TQMp4Probe probe(file, ModeProbe);
    return probe.modelFound ? probe.durationMs : 0;
}

TQMp4Probe::TQMp4Probe(FILE *stream, uint8_t walkMode)
    : mode(walkMode)
    , durationMs(0)
    , file(stream)
    , durationFound(false)
    , udatSeen(false)
    , modelFound(false)
    , udatCopy(nullptr)
    , udatLength(0)
{
    if (file)
        walk(0, fileSize(file), 0);
}

TQMp4Probe::~TQMp4Probe()
{
    delete[] udatCopy;
}

void TQMp4Probe::walk(unsigned offset, unsigned size, int depth)
{
    if (!file || depth < 0 || depth >= maxDepth)
        return;
    // A range reaching past 4 GiB would wrap; 32-bit positions stop there.
    const uint64_t end64 = uint64_t(offset) + size;
    const uint32_t end = end64 > UINT32_MAX ? UINT32_MAX : uint32_t(end64);

    while (offset < end) {
        uint32_t boxSize = 0;
        uint32_t type = 0;
        if (!seekTo(file, offset) || !readBe32(file, &boxSize) || boxSize == 0)
            return;
        if (uint64_t(offset) + 4 == end || !readBe32(file, &type))
            return;

        if (type == typeMvhd) {
            unsigned char fields[mvhdFieldsSize];
            if (std::fread(fields, 1, sizeof fields, file) == sizeof fields) {
                const uint32_t timeScale = beAt(fields + 12);
                const uint32_t duration = beAt(fields + 16);
                // Saturate: a nonsense duration must not become a negative int.
                const double ms = timeScale ? std::trunc(double(duration) * 1000.0 / timeScale) : 0.0;
                durationMs = ms >= double(INT_MAX) ? INT_MAX : int(ms);
                durationFound = true;
                if (mode == ModeUserData && udatSeen)
                    return;
            }
        } else if (mode == ModeUserData && type == typeUdat) {
            delete[] udatCopy;
            udatCopy = nullptr;
            udatLength = 0;
            // Copy only the payload bytes that exist in the file.
            const uint64_t payloadStart = uint64_t(offset) + boxHeaderSize;
            const uint32_t total = fileSize(file);
            uint64_t length = boxSize > boxHeaderSize ? boxSize - boxHeaderSize : 0;
            length = payloadStart < total ? std::min<uint64_t>(length, total - payloadStart) : 0;
            length = std::min<uint64_t>(length, INT_MAX); // udatLength is an int
            if (length > 0 && seekTo(file, payloadStart)) {
                udatCopy = new (std::nothrow) unsigned char[size_t(length)];
                if (udatCopy)
                    udatLength = int(std::fread(udatCopy, 1, size_t(length), file));
            }
            udatSeen = true;
            if (durationMs != 0)
                return;
        } else if (mode == ModeProbe && type == typeEmto) {
            char text[emtoMaxBytes + 1] = {};
            const size_t wanted = boxSize > boxHeaderSize ? std::min(boxSize - boxHeaderSize, emtoMaxBytes) : 0;
            const size_t got = std::fread(text, 1, wanted, file);
            text[got] = '\0';
            if (namesSupportedModel(text))
                modelFound = true;
            if (durationFound)
                return;
        } else if (isContainer(type)) {
            // Children stay inside their parent: a box claiming more than its
            // parent holds must not reach into the boxes after the parent.
            const uint64_t childStart = uint64_t(offset) + boxHeaderSize;
            const uint64_t childEnd = std::min<uint64_t>(uint64_t(offset) + boxSize, end);
            if (childEnd > childStart)
                walk(uint32_t(childStart), uint32_t(childEnd - childStart), depth + 1);
        }

        const uint64_t next = uint64_t(offset) + boxSize;
        if (next > UINT32_MAX)
            return;
        offset = uint32_t(next);
    }
}
