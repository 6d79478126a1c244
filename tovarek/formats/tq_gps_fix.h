#ifndef FORMATS_TQ_GPS_FIX_H
#define FORMATS_TQ_GPS_FIX_H

#include <cstdint>

// One decoded RMC sentence. Loaders allocate arrays of these zero-filled, so
// a field a sentence leaves out reads as 0.
struct TQGpsFix {
    uint16_t year; // four-digit year of the RMC date
    uint8_t month;
    uint8_t day;
    uint8_t hour; // UTC as the receiver gives it, no time-zone shift
    uint8_t minute;
    uint8_t second; // whole seconds; fractions are dropped
    double latitude; // decimal degrees, negative south
    double longitude; // decimal degrees, negative west
    double speedKmh;
    uint8_t valid; // 1 when the status field is "A"
    uint8_t course; // whole degrees after the jitter filter, low 8 bits (300 -> 44)
};

#endif // FORMATS_TQ_GPS_FIX_H
