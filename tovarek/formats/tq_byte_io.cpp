#include "formats/tq_byte_io.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tqbytes {

uint16_t le16At(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t le32At(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t be32At(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putLe32(unsigned char *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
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
    *value = be32At(b);
    return true;
}

uint32_t fileSize32(FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file);
    if (size <= 0)
        return 0;
    return uint64_t(size) > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

uint64_t bytesInFile(uint64_t start, uint64_t length, uint32_t total)
{
    return start < total ? std::min<uint64_t>(length, total - start) : 0;
}

int unitsToMs(uint32_t units, uint32_t timeScale)
{
    if (timeScale == 0)
        return 0;
    const uint64_t ms = uint64_t(units) * 1000 / timeScale;
    return ms > uint64_t(INT_MAX) ? INT_MAX : int(ms);
}

namespace {

// c with an ASCII lower-case letter made upper case; any other byte as it is.
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

bool containsNoCase(const char *text, size_t length, const char *word)
{
    const size_t wordLength = std::strlen(word);
    for (size_t i = 0; i + wordLength <= length; ++i) {
        size_t j = 0;
        while (j < wordLength && upperAscii(text[i + j]) == word[j])
            ++j;
        if (j == wordLength)
            return true;
    }
    return false;
}

bool nextLine(const char *text, size_t size, size_t *pos, const char **line, size_t *length)
{
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    size_t at = *pos;
    while (at < size && isBreak(text[at]))
        ++at;
    const size_t start = at;
    while (at < size && !isBreak(text[at]))
        ++at;
    *pos = at;
    *line = text + start;
    *length = at - start;
    return at > start;
}

} // namespace tqbytes
