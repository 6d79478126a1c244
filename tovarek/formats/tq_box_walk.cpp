#include "formats/tq_box_walk.h"

#include <algorithm>

#include "formats/tq_byte_io.h"

TQBoxWalk::TQBoxWalk(FILE *stream, uint32_t start, uint32_t size)
    : file(stream)
    , end(stream ? uint32_t(std::min<uint64_t>(uint64_t(start) + size, UINT32_MAX)) : 0)
    , boxOffset(start)
{ }

bool TQBoxWalk::next()
{
    // end never exceeds 4 GiB - 1, so this also stops a position that
    // would wrap.
    const uint64_t following = uint64_t(boxOffset) + boxSize;
    if (following >= end) {
        end = 0;
        return false;
    }
    boxOffset = uint32_t(following);
    if (!tqbytes::seekTo(file, boxOffset) || !tqbytes::readBe32(file, &boxSize) || boxSize == 0
        || uint64_t(boxOffset) + 4 == end || !tqbytes::readBe32(file, &boxType)) {
        end = 0;
        return false;
    }
    return true;
}

bool TQBoxWalk::children(uint32_t *start, uint32_t *size) const
{
    const uint64_t childStart = uint64_t(boxOffset) + kHeaderSize;
    const uint64_t childEnd = std::min<uint64_t>(uint64_t(boxOffset) + boxSize, end);
    if (childEnd <= childStart)
        return false;
    *start = uint32_t(childStart);
    *size = uint32_t(childEnd - childStart);
    return true;
}
