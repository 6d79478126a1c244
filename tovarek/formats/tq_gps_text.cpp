#include "formats/tq_gps_text.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace tqgpstext {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The blanks strtod skips in the C locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Narrowing a double to float is undefined outside float's range; saturate
// to +-inf the way IEEE hardware would.
float toFloat(double v)
{
    if (v > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (v < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

// Reads a token that isNumber accepted; "-" or "." alone read as 0.
bool tokenNumber(const char *token, double *value)
{
    if (!isNumber(token))
        return false;
    *value = readNumber(token);
    return true;
}

// Two digits at text as a number (the caller checked they are digits).
int twoDigits(const char *text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// Whether text is exactly layout, each 'd' of the layout standing for a
// digit. The first mismatch stops the comparison, the terminator included,
// so nothing past it is read.
bool hasLayout(const char *text, const char *layout)
{
    size_t i = 0;
    for (; layout[i]; ++i) {
        if (layout[i] == 'd' ? !isDigit(text[i]) : text[i] != layout[i])
            return false;
    }
    return text[i] == '\0';
}

// Offset (as findChar counts) of the hemisphere letter: the first positive
// one, else the first negative one, which sets *isNegative; -1 for neither.
int findHemisphere(const char *text, char positive, char negative, bool *isNegative)
{
    const int at = findChar(text, positive);
    *isNegative = at < 0;
    return at >= 0 ? at : findChar(text, negative);
}

} // namespace

double readNumber(const char *text)
{
    if (!text)
        return 0.0;
    const char *p = text;
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char *start = p;

    // Decimal magnitude of the first significant digit, to tell overflow
    // from underflow when the value is out of range.
    int digits = 0;
    long magnitude = 0;
    bool significant = false;
    while (isDigit(*p)) {
        if (significant || *p != '0') {
            significant = true;
            ++magnitude;
        }
        ++digits;
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            if (!significant) {
                if (*p != '0')
                    significant = true;
                else
                    --magnitude;
            }
            ++digits;
            ++p;
        }
    }
    if (digits == 0)
        return 0.0;

    long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        if (isDigit(*q)) {
            while (isDigit(*q)) {
                if (exponent < 1000000)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (negativeExponent)
                exponent = -exponent;
            p = q;
        }
    }

    double value = 0.0;
    const std::from_chars_result r = std::from_chars(start, p, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        value = (significant && magnitude + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (r.ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

const char *skipBlanks(const char *text)
{
    if (!text)
        return text;
    for (int i = 0; i < kMaxToken && *text == ' '; ++i)
        ++text;
    return text;
}

const char *copyToken(const char *text, char delimiter, char *out, int outSize)
{
    if (out && outSize > 0)
        out[0] = '\0';
    if (!text || !*text)
        return nullptr;
    text = skipBlanks(text);
    if (*text == delimiter)
        return text + 1;
    int limit = kMaxToken;
    if (!out || outSize <= 0)
        limit = 0;
    else if (outSize - 1 < limit)
        limit = outSize - 1;
    int n = 0;
    while (n < limit && text[n] && text[n] != delimiter) {
        out[n] = text[n];
        ++n;
    }
    if (out && outSize > 0)
        out[n] = '\0';
    // Stopping at the terminator must not step past it.
    return text[n] ? text + n + 1 : text + n;
}

bool isNumber(const char *text)
{
    if (!text || !*text)
        return false;
    for (; *text; ++text) {
        if (!isDigit(*text) && *text != '-' && *text != '.')
            return false;
    }
    return true;
}

int findPattern(const char *text, const char *pattern)
{
    if (!text || !pattern)
        return -1;
    const char *body = skipBlanks(text);
    const char *hit = std::strstr(body, pattern);
    return hit ? int(hit - body) : -1;
}

int findChar(const char *text, char c)
{
    if (!text || c == '\0')
        return -1;
    const char *body = skipBlanks(text);
    const char *hit = std::strchr(body, c);
    return hit ? int(hit - body) : -1;
}

bool parseDate(const char *text, TQGpsFix *fix)
{
    if (!text || !fix || !hasLayout(text, "dddd-dd-dd"))
        return false;
    fix->year = uint16_t(twoDigits(text) * 100 + twoDigits(text + 2));
    fix->month = uint8_t(twoDigits(text + 5));
    fix->day = uint8_t(twoDigits(text + 8));
    return true;
}

bool parseTime(const char *text, TQGpsFix *fix)
{
    if (!text || !fix || !hasLayout(text, "dd:dd:dd"))
        return false;
    fix->hour = uint8_t(twoDigits(text));
    fix->minute = uint8_t(twoDigits(text + 3));
    fix->second = uint8_t(twoDigits(text + 6));
    return true;
}

bool parseSensorLine(const char *text, float *x, float *y, float *z, float *temperature)
{
    if (!text || !x || !y || !z)
        return false;
    // The finders count from the first character after the leading blanks.
    const char *body = skipBlanks(text);
    static const char *const axes[3] = {"X:", "Y:", "Z:"};
    double values[3] = {0.0, 0.0, 0.0};
    const char *after = nullptr;
    char token[kMaxToken + 1];
    for (int i = 0; i < 3; ++i) {
        const int at = findPattern(text, axes[i]);
        if (at < 0)
            return false;
        after = copyToken(body + at + 2, ' ', token, sizeof token);
        if (!tokenNumber(token, &values[i]))
            return false;
    }
    *x = toFloat(values[0]);
    *y = toFloat(values[1]);
    *z = toFloat(values[2]);

    if (temperature && after) {
        copyToken(after, ' ', token, sizeof token);
        if (char *t = std::strchr(token, 'T'))
            *t = '\0';
        double t = 0.0;
        if (tokenNumber(token, &t))
            *temperature = toFloat(t);
    }
    return true;
}

bool parseValueAfterEquals(const char *text, double *value)
{
    if (!text || !value)
        return false;
    const char *equals = std::strchr(text, '=');
    if (!equals)
        return false;
    char token[kMaxToken + 1];
    copyToken(equals + 1, ',', token, sizeof token);
    return tokenNumber(token, value);
}

bool parseValueBefore(const char *text, const char *pattern, double *value)
{
    if (!text || !pattern || !*pattern || !value)
        return false;
    const int at = findPattern(text, pattern);
    if (at < 0)
        return false;
    int length = at;
    const char *body = skipBlanks(text);
    while (length > 0 && body[length - 1] == ' ')
        --length;
    if (length == 0 || length > kMaxToken)
        return false;
    char token[kMaxToken + 1];
    std::memcpy(token, body, size_t(length));
    token[length] = '\0';
    return tokenNumber(token, value);
}

bool parsePositionLine(const char *text, TQGpsFix *fix)
{
    if (!text || !fix)
        return false;
    const char *body = skipBlanks(text);
    const int g = findChar(text, 'G');
    if (g < 0)
        return false;
    bool south = false;
    const int ns = findHemisphere(text, 'N', 'S', &south);
    if (ns < 0)
        return false;
    bool west = false;
    const int ew = findHemisphere(text, 'E', 'W', &west);
    if (ew < 0)
        return false;

    char token[kMaxToken + 1];
    double latitude = 0.0, longitude = 0.0, speed = 0.0;
    copyToken(body + g + 1, ' ', token, sizeof token);
    if (!tokenNumber(token, &latitude))
        return false;
    copyToken(body + ns + 1, ' ', token, sizeof token);
    if (!tokenNumber(token, &longitude))
        return false;
    copyToken(body + ew + 1, 'k', token, sizeof token);
    if (!tokenNumber(token, &speed))
        return false;

    fix->latitude = south ? -latitude : latitude;
    fix->longitude = west ? -longitude : longitude;
    fix->speedKmh = speed;
    return true;
}

} // namespace tqgpstext
