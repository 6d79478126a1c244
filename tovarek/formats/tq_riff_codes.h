#ifndef FORMATS_TQ_RIFF_CODES_H
#define FORMATS_TQ_RIFF_CODES_H

#include <cstdint>

// The four-character codes of an AVI recording, shared by the reader and the
// repair. A code is the 32-bit value its four bytes give when read
// little-endian, as every RIFF field is: "strh" in a file reads as
// code("strh"). Each constant is spelled as the cameras write it; the reader
// also takes some of them in another letter case (upperCase below).
// Internal to formats/.
namespace tqriff {

// The code of the four bytes at c, little-endian; every byte counts, a NUL
// among them too.
constexpr uint32_t code(const char *c)
{
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16
        | uint32_t(uint8_t(c[3])) << 24;
}

// The code with its ASCII lower-case letters made upper case.
constexpr uint32_t upperCase(uint32_t value)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t byte = (value >> shift) & 0xFF;
        if (byte >= 'a' && byte <= 'z')
            byte -= 'a' - 'A';
        out |= byte << shift;
    }
    return out;
}

// Whether two codes are equal once ASCII letters are compared without
// regard to case.
constexpr bool sameNoCase(uint32_t a, uint32_t b)
{
    return upperCase(a) == upperCase(b);
}

// File and lists.
constexpr uint32_t kRiff = code("RIFF");
constexpr uint32_t kAvi = code("AVI ");
constexpr uint32_t kList = code("LIST");
constexpr uint32_t kHdrl = code("hdrl");
constexpr uint32_t kStrl = code("strl");
constexpr uint32_t kMovi = code("movi");
constexpr uint32_t kInfo = code("INFO");
// Filler.
constexpr uint32_t kJunk = code("JUNK");
constexpr uint32_t kPad = code("PAD ");
// Chunks.
constexpr uint32_t kAvih = code("avih");
constexpr uint32_t kStrh = code("strh");
constexpr uint32_t kStrf = code("strf");
constexpr uint32_t kStrd = code("strd");
constexpr uint32_t kIdx1 = code("idx1");
// Stream types in a strh chunk.
constexpr uint32_t kVids = code("vids");
constexpr uint32_t kAuds = code("auds");
constexpr uint32_t kTxts = code("txts");

// The first byte of the file is the lowest of the value.
static_assert(kRiff == 0x46464952u, "RIFF codes read little-endian");
static_assert(sameNoCase(code("STRH"), kStrh) && !sameNoCase(code("strx"), kStrh), "letter case only");

} // namespace tqriff

#endif // FORMATS_TQ_RIFF_CODES_H
