#ifndef FORMATS_TQ_BOX_TYPES_H
#define FORMATS_TQ_BOX_TYPES_H

#include <cstdint>

// The box types of an MP4/MOV file that the probe and the atom path search
// look for. A type is the 32-bit value of its four bytes read big-endian, as
// every field of an ISO box header is: a box "moov" has the type
// type("moov"). Internal to formats/.
namespace tqbox {

// The type named by the first four characters of name, big-endian; a name
// shorter than four characters is padded with zero bytes.
constexpr uint32_t type(const char *name)
{
    uint32_t value = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        ended = ended || name[i] == '\0';
        value = (value << 8) | (ended ? 0u : uint32_t(uint8_t(name[i])));
    }
    return value;
}

// Containers: their payload is a sequence of boxes.
constexpr uint32_t kMoov = type("moov");
constexpr uint32_t kTrak = type("trak");
constexpr uint32_t kUdta = type("udta");
constexpr uint32_t kTref = type("tref");
constexpr uint32_t kImap = type("imap");
constexpr uint32_t kMdia = type("mdia");
constexpr uint32_t kMinf = type("minf");
constexpr uint32_t kStbl = type("stbl");
constexpr uint32_t kEdts = type("edts");
constexpr uint32_t kMdra = type("mdra");
constexpr uint32_t kRmra = type("rmra");
constexpr uint32_t kImag = type("imag");
constexpr uint32_t kVnrp = type("vnrp");
constexpr uint32_t kDinf = type("dinf");
// Headers and data.
constexpr uint32_t kMvhd = type("mvhd");
constexpr uint32_t kUdat = type("udat");
// The camera's model text.
constexpr uint32_t kEmto = type("EMTO");
// The sample descriptions, where the atom path search checks a track's format.
constexpr uint32_t kStsd = type("stsd");

// The first byte of the file is the highest of the value.
static_assert(kMoov == 0x6D6F6F76u, "box types read big-endian");
static_assert(type("ab") == 0x61620000u, "short names padded with zero bytes");

} // namespace tqbox

#endif // FORMATS_TQ_BOX_TYPES_H
