#ifndef FORMATS_TQ_ATOM_PATH_H
#define FORMATS_TQ_ATOM_PATH_H

#include <cstdint>
#include <cstdio>
#include <vector>

// Finds a box by a path of box types ("moov", "trak", ...) and reads the
// samples of the "text" track that carries the GPS sentences.
struct TQAtomPath
{
    enum { MaxLevels = 10 };

    TQAtomPath();
    explicit TQAtomPath(FILE *file);

    // Path of up to MaxLevels types, ended by a null pointer.
    void setPath(const char *type, ...);
    void find(unsigned start, unsigned size, int level);
    void findInFile();
    bool matchesFormat(uint32_t type, unsigned boxStart, unsigned boxSize);

    // Appends the text of every sample of the "text" track to samples, each
    // a NUL-terminated buffer allocated with new[] that the caller frees.
    // False when the file has no such track.
    static bool readTextSamples(FILE *file, std::vector<unsigned char *> *samples);
    static int readDuration(FILE *file);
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
