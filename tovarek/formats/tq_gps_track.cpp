#include "formats/tq_gps_track.h"

#include <cmath>
#include <cstring>

#include "formats/tq_gps_text.h"

// An RMC sentence (the example of the NMEA 0183 standard):
//
//   $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
//          |      | |        | |         | |     |     |      |     '- variation E/W (dropped)
//          |      | |        | |         | |     |     |      '- magnetic variation (dropped)
//          |      | |        | |         | |     |     '- date ddmmyy: 23 March 1994
//          |      | |        | |         | |     '- course over ground, degrees
//          |      | |        | |         | '- speed over ground, knots
//          |      | |        | |         '- E/W
//          |      | |        | '- longitude dddmm.mmm: 11 deg 31.000 min
//          |      | |        '- N/S
//          |      | '- latitude ddmm.mmm: 48 deg 07.038 min
//          |      '- status: A valid, V void
//          '- UTC time hhmmss(.ss): 12:35:19
//
// Cameras write the sentences exactly like this; nothing checks the
// checksum or that the digits are digits, so a damaged sentence still gives
// a fix (with zeros where fields are missing) and keeps its place in time.

namespace {

// Field buffer size the decoder works with (50 characters and the NUL).
constexpr int kFieldBufferSize = 51;

// Low 8 bits of the integer part of a course. The value comes from the file
// and may be far outside int range or infinite, where a plain cast would be
// undefined; fmod keeps the low bits of any finite integer exactly.
uint8_t courseByte(double r)
{
    if (!std::isfinite(r))
        return 0;
    double low = std::fmod(std::trunc(r), 256.0);
    if (low < 0)
        low += 256.0;
    return uint8_t(int(low));
}

// Integer part of r as an int, saturated, 0 for NaN.
int truncatedInt(double r)
{
    if (std::isnan(r))
        return 0;
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return int(r);
}

// ddmm.mmm (or dddmm.mmm) to decimal degrees.
double degreesFromNmea(double v)
{
    const double q = v / 100.0;
    if (!std::isfinite(q))
        return q;
    // Truncating in double keeps the integral part exact for any size; a
    // cast to int would be undefined for the huge values a broken field
    // can hold.
    const double deg = std::trunc(q);
    return deg + (q - deg) * 100.0 / 60.0;
}

// Two characters as a two-digit number in 8-bit arithmetic: a non-digit
// wraps instead of being rejected, as the cameras' own decoders do.
uint8_t twoDigits8(const char *text)
{
    const unsigned a = static_cast<unsigned char>(text[0]);
    const unsigned b = static_cast<unsigned char>(text[1]);
    return uint8_t(((a - '0') * 10u + (b - '0')) & 0xFFu);
}

} // namespace

TQGpsTrack::TQGpsTrack(FILE *file, Source source)
    : hasFix(false)
    , lastCourse(0)
    , previousCourse(0)
    , count(0)
    , fixes(nullptr)
    , statusCounts(true)
{
    if (!file)
        return;
    switch (source) {
    case SourceAviStrd:
        loadFromAvi(file);
        break;
    case SourceMp4Text:
        loadFromMp4(file);
        break;
    case SourceDatFile:
        loadFromDat(file);
        break;
    }
}

TQGpsTrack::~TQGpsTrack()
{
    delete[] fixes;
    fixes = nullptr;
}

bool TQGpsTrack::isPlausible(double latitude, double longitude)
{
    return latitude > 30.0 && latitude < 90.0 && longitude > -180.0 && longitude < 180.0;
}

bool TQGpsTrack::hasPosition(const TQGpsFix &fix) const
{
    return (!statusCounts || fix.valid == 1) && isPlausible(fix.latitude, fix.longitude);
}

const char *TQGpsTrack::nextField(const char *text, char *out, int bufferSize)
{
    if (out && bufferSize > 0)
        out[0] = '\0';
    if (!text || !*text)
        return nullptr;
    if (*text == ',')
        return text + 1;
    const int limit = (out && bufferSize > 0) ? bufferSize - 1 : 0;
    int n = 0;
    while (n < limit && text[n] && text[n] != ',' && text[n] != '*') {
        out[n] = text[n];
        ++n;
    }
    if (out && bufferSize > 0)
        out[n] = '\0';
    // The character the copy stopped at is skipped (comma, '*' or the 51st
    // of an overlong field); at the end of the text stay on the terminator
    // so the next call reports the end instead of reading past it.
    return text[n] ? text + n + 1 : text + n;
}

bool TQGpsTrack::parseRmc(const char *sentence, int index, int fieldLimit)
{
    if (!fixes || index < 0 || index >= count)
        return true;
    int limit = fieldLimit;
    if (limit > kFieldBufferSize)
        limit = kFieldBufferSize;
    if (limit < 1)
        limit = 1;

    enum {
        Id,
        Time,
        Status,
        Latitude,
        NorthSouth,
        Longitude,
        EastWest,
        Knots,
        Course,
        Date,
        Variation,
        VariationEastWest,
        FieldCount
    };
    char fields[FieldCount][kFieldBufferSize];
    const char *p = sentence;
    for (int i = 0; i < FieldCount; ++i)
        p = nextField(p, fields[i], limit);

    TQGpsFix &fix = fixes[index];

    const char *time = fields[Time];
    if (std::strlen(time) >= 6) {
        fix.hour = twoDigits8(time);
        fix.minute = twoDigits8(time + 2);
        fix.second = twoDigits8(time + 4);
    }

    fix.valid = fields[Status][0] == 'A' ? 1 : 0;

    fix.latitude = degreesFromNmea(tqgpstext::readNumber(fields[Latitude]));
    if (fields[NorthSouth][0] == 'S')
        fix.latitude = -fix.latitude;
    fix.longitude = degreesFromNmea(tqgpstext::readNumber(fields[Longitude]));
    if (fields[EastWest][0] == 'W')
        fix.longitude = -fix.longitude;

    fix.speedKmh = tqgpstext::readNumber(fields[Knots]) * 1.852;

    // Course jitter filter: receivers wobble a degree or two while the car
    // stands or drives straight, which would turn the map arrow back and
    // forth. A small change is taken only once the same whole course has
    // been seen in the two held-back sentences before it.
    const double r = tqgpstext::readNumber(fields[Course]);
    const double held = index > 0 ? double(fixes[index - 1].course) : 0.0;
    const double d = held - r;
    if (d > 5.0 || d < -5.0) {
        fix.course = courseByte(r);
    } else if (previousCourse == lastCourse && r == double(lastCourse)) {
        fix.course = courseByte(r);
    } else {
        previousCourse = lastCourse;
        lastCourse = truncatedInt(r);
        fix.course = uint8_t(held);
    }

    const char *date = fields[Date];
    if (std::strlen(date) >= 6) {
        fix.day = twoDigits8(date);
        fix.month = twoDigits8(date + 2);
        const unsigned a = static_cast<unsigned char>(date[4]);
        const unsigned b = static_cast<unsigned char>(date[5]);
        const uint16_t yy = uint16_t((a - '0') * 10u + (b - '0'));
        fix.year = uint16_t(yy <= 80 ? 2000u + yy : 1900u + yy);
    }
    return true;
}
