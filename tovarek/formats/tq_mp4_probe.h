#ifndef FORMATS_TQ_MP4_PROBE_H
#define FORMATS_TQ_MP4_PROBE_H

#include <cstdint>
#include <cstdio>

// Walks the boxes of an MP4/MOV file for the duration ("mvhd") and the
// camera model ("EMTO"). Reads box headers only and seeks over the rest.
// A plain record used on the stack for one walk; the stream is not owned.
struct TQMp4Probe {
    enum Mode { ModeUserData = 0, ModeProbe = 1 };

    // Duration in ms when an "EMTO" box names a supported model, else 0.
    static int probeDuration(FILE *file);

    // Walks the whole file at once in the given mode (ModeUserData keeps a
    // copy of the last "udat" payload in udatCopy, freed by the destructor).
    TQMp4Probe(FILE *file, uint8_t mode);
    ~TQMp4Probe();
    TQMp4Probe(const TQMp4Probe &) = delete;
    TQMp4Probe &operator=(const TQMp4Probe &) = delete;

    // Walks the boxes in [offset, offset + size); depth is the nesting level.
    void walk(unsigned offset, unsigned size, int depth);

    uint8_t mode;
    int durationMs;
    FILE *file;
    bool durationFound;
    bool udatSeen;
    bool modelFound;
    unsigned char *udatCopy;
    int udatLength;
};

#endif // FORMATS_TQ_MP4_PROBE_H
