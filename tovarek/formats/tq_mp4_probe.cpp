#include "formats/tq_mp4_probe.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "formats/tq_box_walk.h"
#include "formats/tq_box_types.h"
#include "formats/tq_byte_io.h"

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

using tqbytes::be32At;
using tqbytes::bytesInFile;
using tqbytes::fileSize32;
using tqbytes::seekTo;

// Boxes whose payload is a sequence of boxes.
constexpr uint32_t kContainerTypes[] = {
    tqbox::kMoov, tqbox::kTrak, tqbox::kUdta, tqbox::kTref, tqbox::kImap, tqbox::kMdia, tqbox::kMinf,
    tqbox::kStbl, tqbox::kEdts, tqbox::kMdra, tqbox::kRmra, tqbox::kImag, tqbox::kVnrp, tqbox::kDinf,
};

const char *const kModelWords[] = {"VELKOR", "TRUSKO", "PLIM", "LUDREV"};

constexpr unsigned kBoxHeaderSize = TQBoxWalk::kHeaderSize;
constexpr unsigned kMvhdFieldsSize = 20;
constexpr unsigned kEmtoMaxBytes = 1024;
// Real recordings nest boxes about eight deep; a crafted file must not
// exhaust the stack.
constexpr int kMaxDepth = 32;

bool isContainer(uint32_t type)
{
    for (uint32_t t : kContainerTypes) {
        if (t == type)
            return true;
    }
    return false;
}

bool namesSupportedModel(const char *text)
{
    const size_t length = strnlen(text, kEmtoMaxBytes);
    for (const char *word : kModelWords) {
        if (tqbytes::containsNoCase(text, length, word))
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
        walk(0, fileSize32(file), 0);
}

TQMp4Probe::~TQMp4Probe()
{
    delete[] udatCopy;
}

void TQMp4Probe::walk(unsigned offset, unsigned size, int depth)
{
    if (!file || depth < 0 || depth >= kMaxDepth)
        return;
    TQBoxWalk boxes(file, offset, size);
    while (boxes.next()) {
        const uint32_t type = boxes.type();
        const uint32_t boxSize = boxes.size();
        if (type == tqbox::kMvhd) {
            unsigned char fields[kMvhdFieldsSize];
            if (std::fread(fields, 1, sizeof fields, file) == sizeof fields) {
                const uint32_t timeScale = be32At(fields + 12);
                const uint32_t duration = be32At(fields + 16);
                durationMs = tqbytes::unitsToMs(duration, timeScale);
                durationFound = true;
                if (mode == ModeUserData && udatSeen)
                    return;
            }
        } else if (mode == ModeUserData && type == tqbox::kUdat) {
            delete[] udatCopy;
            udatCopy = nullptr;
            udatLength = 0;
            const uint64_t payloadStart = uint64_t(boxes.offset()) + kBoxHeaderSize;
            uint64_t length =
                bytesInFile(payloadStart, boxSize > kBoxHeaderSize ? boxSize - kBoxHeaderSize : 0, fileSize32(file));
            length = std::min<uint64_t>(length, INT_MAX); // udatLength is an int
            if (length > 0 && seekTo(file, payloadStart)) {
                udatCopy = new (std::nothrow) unsigned char[size_t(length)];
                if (udatCopy)
                    udatLength = int(std::fread(udatCopy, 1, size_t(length), file));
            }
            udatSeen = true;
            if (durationMs != 0)
                return;
        } else if (mode == ModeProbe && type == tqbox::kEmto) {
            char text[kEmtoMaxBytes + 1] = {};
            const size_t wanted = boxSize > kBoxHeaderSize ? std::min(boxSize - kBoxHeaderSize, kEmtoMaxBytes) : 0;
            const size_t got = std::fread(text, 1, wanted, file);
            text[got] = '\0';
            if (namesSupportedModel(text))
                modelFound = true;
            if (durationFound)
                return;
        } else if (isContainer(type)) {
            uint32_t childStart = 0;
            uint32_t childSize = 0;
            if (boxes.children(&childStart, &childSize))
                walk(childStart, childSize, depth + 1);
        }
    }
}
