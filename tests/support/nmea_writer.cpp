#include "support/nmea_writer.h"

#include <cmath>

namespace fixture {

QByteArray nmeaSentence(const QByteArray &body)
{
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray rmc(const Rmc &f)
{
    const QList<QByteArray> fields = {f.talker + "RMC", f.time,      f.status,    f.latitude,
                                      f.northSouth,     f.longitude, f.eastWest,  f.knots,
                                      f.course,         f.date,      f.variation, f.variationEastWest};
    QByteArray body;
    for (int i = 0; i < fields.size(); ++i)
        body += (i ? "," : "") + fields[i];
    return nmeaSentence(body);
}

static QByteArray degreesMinutes(double value, int degreeDigits)
{
    const double a = std::fabs(value);
    const int deg = int(a);
    const double minutes = (a - deg) * 60.0;
    return QByteArray::number(deg).rightJustified(degreeDigits, '0')
        + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
}

QByteArray rmcAt(double latitude, double longitude, double speedKmh, double course, int secondOfDay, bool valid)
{
    Rmc f;
    const int h = (secondOfDay / 3600) % 24, m = (secondOfDay / 60) % 60, s = secondOfDay % 60;
    f.time = QByteArray::number(h).rightJustified(2, '0') + QByteArray::number(m).rightJustified(2, '0')
        + QByteArray::number(s).rightJustified(2, '0') + ".00";
    f.status = valid ? "A" : "V";
    f.latitude = degreesMinutes(latitude, 2);
    f.northSouth = latitude < 0 ? "S" : "N";
    f.longitude = degreesMinutes(longitude, 3);
    f.eastWest = longitude < 0 ? "W" : "E";
    f.knots = QByteArray::number(speedKmh / 1.852, 'f', 3);
    f.course = QByteArray::number(course, 'f', 2);
    f.date = "120526";
    f.variation = "";
    f.variationEastWest = "";
    return rmc(f);
}

QByteArray gga()
{
    return nmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
}

QByteArray datFile(const QByteArray &text, const QByteArray &model)
{
    QByteArray header = model.left(26);
    header.append(QByteArray(26 - header.size(), '\0'));
    return header + text;
}

} // namespace fixture
