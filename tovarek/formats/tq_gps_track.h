#ifndef FORMATS_TQ_GPS_TRACK_H
#define FORMATS_TQ_GPS_TRACK_H

#include <cstdio>
#include <vector>

#include "formats/tq_gps_fix.h"

// The GPS track of one recording: every RMC sentence found in one source,
// decoded in file order. Built completely by the constructor (normally on a
// pool thread) and never changed afterwards, so readers need no lock.
class TQGpsTrack
{
public:
    enum Source {
        SourceAviStrd = 0, // the strd chunk of an AVI recording
        SourceMp4Text = 1, // the "text" track of an MP4/MOV recording
        SourceDatFile = 2 // the companion .DAT file of an AVI recording
    };

    // Loads at once from file (opened "rb", not closed here). A null file or
    // an unknown source leaves the track empty.
    TQGpsTrack(FILE *file, Source source);
    ~TQGpsTrack();
    TQGpsTrack(const TQGpsTrack &) = delete;
    TQGpsTrack &operator=(const TQGpsTrack &) = delete;

    // Plausibility box: 30 < latitude < 90 and -180 < longitude < 180.
    static bool isPlausible(double latitude, double longitude);
    // Whether fix carries a position by the rule of the source this track
    // was loaded from: a plausible position, and for the MP4 text track and
    // the .DAT file also status "A" (the strd text's status is not looked
    // at). hasFix is true when at least one fix does; the map follows only
    // the fixes that do.
    bool hasPosition(const TQGpsFix &fix) const;

    // Decodes sentence into fixes[index] (allocated by the caller) and runs
    // the course filter. fieldLimit is the field buffer size with its NUL.
    bool parseRmc(const char *sentence, int index, int fieldLimit);
    // Copies the next comma-separated field of text into out; returns where
    // the following field begins, or null at the end of the text.
    static const char *nextField(const char *text, char *out, int bufferSize);

    // The three sources; called by the constructor on a cleared track.
    bool loadFromAvi(FILE *file);
    bool loadFromStrd(const unsigned char *chunk, int length);
    bool loadFromMp4(FILE *file);
    bool loadSamples(std::vector<unsigned char *> *samples);
    bool loadFromDat(FILE *file);

    bool hasFix;
    int lastCourse;
    int previousCourse;
    int count;
    TQGpsFix *fixes;

private:
    // Set by each loader before it decodes: whether its source's status
    // field decides, with the position, that a fix counts.
    bool statusCounts;

    // Replaces fixes with n zero-filled ones; false, and no fixes, when they
    // cannot be allocated.
    bool allocateFixes(int n);
};

#endif // FORMATS_TQ_GPS_TRACK_H
