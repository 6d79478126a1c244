#ifndef FORMATS_TQ_ATOM_PATH_H
#define FORMATS_TQ_ATOM_PATH_H

#include <cstdint>
#include <cstdio>
#include <vector>

// Finds a box by a path of box types ("moov", "trak", ...) and reads the
// samples of the "text" track that carries the GPS sentences.
// A plain record used on the stack for one search; the stream is not owned.
struct TQAtomPath {
    enum { MaxLevels = 10 };

    TQAtomPath();
    explicit TQAtomPath(FILE *file);

    // Path of up to MaxLevels types, ended by a null pointer; the first four
    // characters of each argument form the big-endian code. Clears every
    // field but file (found false, format filter off).
    void setPath(const char *type, ...);
    // Searches [start, start + size) for the path from level on; offsets and
    // sizes keep the boxes last visited at each level, found says whether
    // the whole path matched.
    void find(unsigned start, unsigned size, int level);
    void findInFile();
    // True for an "stsd" box whose first sample entry has the format.
    bool matchesFormat(uint32_t type, unsigned boxStart, unsigned boxSize);

    // Appends the text of every sample of the "text" track to samples, each
    // a NUL-terminated buffer allocated with new[] that the caller frees
    // with delete[]. False when the file has no such track.
    static bool readTextSamples(FILE *file, std::vector<unsigned char *> *samples);
    // Duration in ms from "moov"/"mvhd"; 0 when missing or the time scale is 0.
    static int readDuration(FILE *file);
    // Payload of a top-level "udat" box in a new[] buffer the caller frees
    // (null when there is none); *length gets its length.
    static unsigned char *readUserData(FILE *file, int *length);

    bool found;
    int pathLength;
    uint32_t types[MaxLevels];
    uint32_t offsets[MaxLevels];
    uint32_t sizes[MaxLevels];
    bool formatFilter;
    char format[10];
    FILE *file;
};

#endif // FORMATS_TQ_ATOM_PATH_H
