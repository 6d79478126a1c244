#ifndef FORMATS_TQ_BYTE_IO_H
#define FORMATS_TQ_BYTE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Byte-order and bounded-read helpers shared by the container readers.
// Internal to formats/.
namespace tqbytes {

uint16_t le16At(const unsigned char *p);
uint32_t le32At(const unsigned char *p);
uint32_t be32At(const unsigned char *p);
void putLe32(unsigned char *p, uint32_t v);

// Stream positions are 32-bit signed on the cameras' platform; a move the
// stream cannot make counts as a failed read.
bool seekTo(FILE *file, uint64_t position);
// Exactly four bytes, big-endian, or false.
bool readBe32(FILE *file, uint32_t *value);
// The stream's size clamped to 32 bits; 0 when it cannot be told.
uint32_t fileSize32(FILE *file);
// How many of the length bytes from start a file of total bytes holds:
// what a size field may claim is read (and allocated) only where it exists.
uint64_t bytesInFile(uint64_t start, uint64_t length, uint32_t total);

// A movie header's duration, given in units of timeScale per second, as
// whole milliseconds (truncated): 0 for a time scale of 0, INT_MAX beyond
// int range. Computed in 64 bits: units * 1000 overflows 32 bits from about
// 36 minutes at 1 kHz.
int unitsToMs(uint32_t units, uint32_t timeScale);

// Whether the first length bytes of text contain word (given in upper
// case), ASCII letters compared without regard to case.
bool containsNoCase(const char *text, size_t length, const char *word);

// The next non-empty line of text[0, size) from *pos on, lines separated
// by CR, LF or both; moves *pos past it. False when none is left.
bool nextLine(const char *text, size_t size, size_t *pos, const char **line, size_t *length);

} // namespace tqbytes

#endif // FORMATS_TQ_BYTE_IO_H
