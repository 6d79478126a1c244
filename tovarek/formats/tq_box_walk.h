#ifndef FORMATS_TQ_BOX_WALK_H
#define FORMATS_TQ_BOX_WALK_H

#include <cstdint>
#include <cstdio>

// The boxes of one range of an MP4/MOV file, in file order: the probe and
// the atom path search walk each level with it, so both stop at the same
// broken sizes. Internal to formats/.
//
// Positions are 32-bit; a range reaching past 4 GiB is cut there. The walk
// ends at the end of its range, at a size of 0, at a header cut by the end
// of the file, at a size field in the range's last four bytes (its type
// would come from beyond the range) and where the next box would start past
// 4 GiB. Every other box moves it on by its size, so it always ends.
class TQBoxWalk
{
public:
    // Size and type: the part of a box that is not payload.
    static constexpr unsigned kHeaderSize = 8;

    TQBoxWalk(FILE *file, uint32_t start, uint32_t size);

    // Reads the next box header and leaves the stream right after it; false
    // once the walk has ended (and from then on).
    bool next();
    uint32_t offset() const { return boxOffset; }
    uint32_t size() const { return boxSize; }
    uint32_t type() const { return boxType; }
    // The current box's payload as a range for its children, cut at the end
    // of this range so a box claiming more than its parent holds never
    // reaches the boxes after the parent; false when nothing is left.
    bool children(uint32_t *start, uint32_t *size) const;

private:
    FILE *file;
    uint32_t end; // 0 once the walk has ended
    uint32_t boxOffset;
    uint32_t boxSize = 0; // 0 before the first box: the walk starts at boxOffset
    uint32_t boxType = 0;
};

#endif // FORMATS_TQ_BOX_WALK_H
