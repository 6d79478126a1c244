#ifndef SUPPORT_NMEA_WRITER_H
#define SUPPORT_NMEA_WRITER_H

#include <QByteArray>
#include <QList>

// NMEA 0183 sentence and companion .DAT builders.
namespace fixture {

// "$" + body + "*" + two upper-case hex digits of the XOR checksum.
QByteArray nmeaSentence(const QByteArray &body);

// RMC fields as text, defaults from the example in the NMEA 0183 standard.
struct Rmc {
    QByteArray talker = "GP"; // "GP" or "GN"
    QByteArray time = "123519";
    QByteArray status = "A";
    QByteArray latitude = "4807.038";
    QByteArray northSouth = "N";
    QByteArray longitude = "01131.000";
    QByteArray eastWest = "E";
    QByteArray knots = "022.4";
    QByteArray course = "084.4";
    QByteArray date = "230394";
    QByteArray variation = "003.1";
    QByteArray variationEastWest = "W";
};
QByteArray rmc(const Rmc &fields);
// An RMC sentence for a position in decimal degrees and a speed in km/h.
QByteArray rmcAt(double latitude, double longitude, double speedKmh, double course, int secondOfDay = 0,
                 bool valid = true);
// A GGA sentence (to stand between RMC sentences).
QByteArray gga();

// A companion .DAT file: a 26-byte header starting with model, then text.
QByteArray datFile(const QByteArray &text, const QByteArray &model = "TARN");

} // namespace fixture

#endif // SUPPORT_NMEA_WRITER_H
