#ifndef FORMATS_TQ_GPS_TEXT_H
#define FORMATS_TQ_GPS_TEXT_H

#include "formats/tq_gps_fix.h"

// Small text readers for GPS telemetry. readNumber is what the RMC decoder
// uses for every numeric field; the line parsers below it read plain text
// telemetry lines (nothing in the viewer calls them yet):
//
//   2026-05-12                     date line      -> year, month, day
//   14:03:27                       time line      -> hour, minute, second
//   X:0.12 Y:-0.03 Z:0.98 25.5T    sensor line    -> g-force per axis, temperature
//   G 37.5665 N 126.9780 E 45km/h  position line  -> degrees, degrees, km/h
//
// Every function takes NUL-terminated single-byte text and never reads past
// its terminator; a null text is treated as missing.
namespace tqgpstext {

// Longest token the token copier copies (its buffer holds one more byte).
constexpr int kMaxToken = 255;

// Reads a decimal number the way strtod does in the C locale, but decimal
// only: leading blanks, an optional sign, digits with an optional point and
// an optional exponent; reading stops at the first character that does not
// fit. Nothing numeric gives 0; a value beyond double range gives +-inf (or
// 0 when it is too small). Never NaN.
double readNumber(const char *text);

// Passes over at most kMaxToken leading spaces.
const char *skipBlanks(const char *text);

// Copies the token at text (after its leading spaces) up to delimiter or the
// end of the text, at most kMaxToken characters and never more than
// outSize - 1, into out. Returns the position after the character the copy
// stopped at (the terminator itself when it stopped at the end of the text),
// or null for a null or empty text.
const char *copyToken(const char *text, char delimiter, char *out, int outSize);

// True for a non-empty text made only of '-', '.' and digits.
bool isNumber(const char *text);

// Offset of pattern (or of c) in the text that follows text's leading
// spaces, counted from the first character after those spaces; -1 when
// absent.
int findPattern(const char *text, const char *pattern);
int findChar(const char *text, char c);

// "yyyy-mm-dd", exactly ten characters.
bool parseDate(const char *text, TQGpsFix *fix);
// "hh:mm:ss", exactly eight characters.
bool parseTime(const char *text, TQGpsFix *fix);

// "X:<x> Y:<y> Z:<z> <t>T": the three axis values are required; temperature
// is written only when the token after the Z value (cut at its first 'T') is
// a number.
bool parseSensorLine(const char *text, float *x, float *y, float *z, float *temperature);

// The number between the first '=' and the next ',' (or the end).
bool parseValueAfterEquals(const char *text, double *value);
// The number that the text (after its leading spaces) holds before the first
// occurrence of pattern, e.g. "45km/h" with "km/h"; spaces right before the
// pattern are allowed.
bool parseValueBefore(const char *text, const char *pattern, double *value);

// "G <lat> N|S <lon> E|W <speed>k...": fills latitude, longitude and
// speedKmh of fix (south and west negative). Nothing is written on failure.
bool parsePositionLine(const char *text, TQGpsFix *fix);

} // namespace tqgpstext

#endif // FORMATS_TQ_GPS_TEXT_H
