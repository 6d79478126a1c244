#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <QtTest>

#include "formats/tq_gps_track.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"
#include "support/nmea_writer.h"
#include "support/riff_writer.h"

namespace {

bool near(double a, double b)
{
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) < 1e-6;
}

QByteArray describe(const TQGpsFix &f)
{
    return QByteArray("fix ") + QByteArray::number(f.year) + "-" + QByteArray::number(f.month) + "-"
        + QByteArray::number(f.day) + " " + QByteArray::number(f.hour) + ":" + QByteArray::number(f.minute) + ":"
        + QByteArray::number(f.second) + " lat " + QByteArray::number(f.latitude, 'g', 12) + " lon "
        + QByteArray::number(f.longitude, 'g', 12) + " speed " + QByteArray::number(f.speedKmh, 'g', 12) + " valid "
        + QByteArray::number(f.valid) + " course " + QByteArray::number(f.course);
}

// A track with room for n fixes, as a loader leaves it before decoding.
void allocate(TQGpsTrack *track, int n)
{
    delete[] track->fixes;
    track->fixes = new TQGpsFix[size_t(n)]();
    track->count = n;
}

// The strd chunk copy the AVI reader hands over: header, payload, NUL.
QByteArray strdCopy(const QByteArray &text)
{
    return fixture::strd(text) + '\0';
}

bool loadStrd(TQGpsTrack *track, const QByteArray &copy, int length)
{
    return track->loadFromStrd(reinterpret_cast<const unsigned char *>(copy.constData()), length);
}

// Sample buffers as the atom path reader allocates them (new[], NUL after).
std::vector<unsigned char *> sampleBuffers(const QList<QByteArray> &texts)
{
    std::vector<unsigned char *> out;
    for (const QByteArray &t : texts) {
        unsigned char *b = new unsigned char[size_t(t.size()) + 1]();
        std::memcpy(b, t.constData(), size_t(t.size()));
        out.push_back(b);
    }
    return out;
}

// A sentence whose first 255 characters end right before the longitude:
// five fields padded to 50 characters, each followed by its comma.
QByteArray longSentence()
{
    const QByteArray s = "$GPRMC" + QByteArray(44, 'x') + "," + "123519" + QByteArray(44, '0') + "," + "A"
        + QByteArray(49, 'x') + "," + "4807.038" + QByteArray(42, '0') + "," + "N" + QByteArray(49, 'x') + ","
        + "01131.000,E,022.4,084.4,230394,,*00";
    Q_ASSERT(s.indexOf("01131") == 255);
    return s;
}

const char *const kExample = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

} // namespace

class tst_TQGpsTrack : public QObject
{
    Q_OBJECT
private slots:
    void construct_data();
    void construct();

    void nextField_data();
    void nextField();
    void nextFieldEndsSentence();

    void parseRmc_data();
    void parseRmc();
    void parseRmcIgnoresBadIndex();

    void courseFilter_data();
    void courseFilter();

    void isPlausible_data();
    void isPlausible();

    void strd_data();
    void strd();
    void strdStopsAtLength();
    void strdWithoutTerminator();
    void strdRejectsBadCopies_data();
    void strdRejectsBadCopies();
    void strdLongTrack();

    void samples_data();
    void samples();
    void samplesNullPointers();
    void samplesCutAt255();

    void dat_data();
    void dat();
    void datDecodesPieces();
    void datCutAt255();

    void positionRulePerSource_data();
    void positionRulePerSource();

    void aviEndToEnd_data();
    void aviEndToEnd();
    void mp4EndToEnd_data();
    void mp4EndToEnd();
};

void tst_TQGpsTrack::construct_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("nullFile");
    QTest::newRow("null file, strd") << int(TQGpsTrack::SourceAviStrd) << true;
    QTest::newRow("null file, mp4") << int(TQGpsTrack::SourceMp4Text) << true;
    QTest::newRow("null file, dat") << int(TQGpsTrack::SourceDatFile) << true;
    QTest::newRow("unknown source") << 3 << false;
}

void tst_TQGpsTrack::construct()
{
    QFETCH(int, source);
    QFETCH(bool, nullFile);
    // A .DAT file that would decode if the source were read.
    fixture::Stream stream(fixture::datFile(QByteArray(kExample) + "\r\n"));
    TQGpsTrack track(nullFile ? nullptr : stream.get(), TQGpsTrack::Source(source));
    QVERIFY2(!track.hasFix && track.count == 0 && !track.fixes,
             "a null file or an unknown source must leave the track empty");
    QCOMPARE(track.lastCourse, 0);
    QCOMPARE(track.previousCourse, 0);
}

void tst_TQGpsTrack::nextField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("returnsNull");
    QTest::addColumn<QByteArray>("rest");

    const QByteArray fifty(50, 'a');
    QTest::newRow("at the end") << QByteArray("") << 51 << QByteArray() << true << QByteArray();
    QTest::newRow("empty field") << QByteArray(",V,") << 51 << QByteArray() << false << QByteArray("V,");
    QTest::newRow("plain field") << QByteArray("123519,A") << 51 << QByteArray("123519") << false << QByteArray("A");
    QTest::newRow("star ends a field") << QByteArray("W*6A") << 51 << QByteArray("W") << false << QByteArray("6A");
    QTest::newRow("last field") << QByteArray("6A") << 51 << QByteArray("6A") << false << QByteArray("");
    QTest::newRow("60 characters") << fifty + "bcccccccc" + "d,next" << 51 << fifty << false
                                   << QByteArray("ccccccccd,next");
    QTest::newRow("exactly 50, then comma") << fifty + ",next" << 51 << fifty << false << QByteArray("next");
    QTest::newRow("exactly 50 at the end") << fifty << 51 << fifty << false << QByteArray("");
    QTest::newRow("51 at the end") << fifty + "b" << 51 << fifty << false << QByteArray("");
    QTest::newRow("small buffer") << QByteArray("abcdef,g") << 4 << QByteArray("abc") << false << QByteArray("ef,g");
}

void tst_TQGpsTrack::nextField()
{
    QFETCH(QByteArray, text);
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, field);
    QFETCH(bool, returnsNull);
    QFETCH(QByteArray, rest);

    std::vector<char> out(size_t(bufferSize) + 8, 'Z');
    const char *next = TQGpsTrack::nextField(text.constData(), out.data(), bufferSize);
    QCOMPARE(QByteArray(out.data()), field);
    QVERIFY2(out[size_t(bufferSize)] == 'Z', "wrote past the buffer");
    QCOMPARE(next == nullptr, returnsNull);
    if (next) {
        QVERIFY2(next >= text.constData() && next <= text.constData() + text.size(),
                 "the next field must begin inside the text (never past its terminator)");
        QCOMPARE(QByteArray(next), rest);
    }
}

void tst_TQGpsTrack::nextFieldEndsSentence()
{
    char out[51];
    std::strcpy(out, "stale");
    QVERIFY(!TQGpsTrack::nextField(nullptr, out, 51));
    QCOMPARE(QByteArray(out), QByteArray());

    // Walking a sentence: after its last field every further field is empty.
    const char *p = "$GPRMC,,V";
    QByteArrayList fields;
    for (int i = 0; i < 5; ++i) {
        p = TQGpsTrack::nextField(p, out, 51);
        fields << QByteArray(out);
    }
    QCOMPARE(fields, QByteArrayList({"$GPRMC", "", "V", "", ""}));
    QVERIFY2(!p, "the walk must report the end of the sentence");
}

void tst_TQGpsTrack::parseRmc_data()
{
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("valid");
    QTest::addColumn<int>("course");

    const double inf = std::numeric_limits<double>::infinity();
    auto rmc = [](void (*change)(fixture::Rmc &)) {
        fixture::Rmc f;
        change(f);
        return fixture::rmc(f);
    };

    QTest::newRow("NMEA 0183 example") << QByteArray(kExample) << 1994 << 3 << 23 << 12 << 35 << 19 << 48.1173
                                       << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("empty void sentence") << QByteArray("$GPRMC,,V,,,,,,,,,,N*53") << 0 << 0 << 0 << 0 << 0 << 0 << 0.0
                                         << 0.0 << 0.0 << 0 << 0;
    QTest::newRow("year 80 is 2080") << rmc([](fixture::Rmc &f) { f.date = "010180"; }) << 2080 << 1 << 1 << 12 << 35
                                     << 19 << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("year 81 is 1981") << rmc([](fixture::Rmc &f) { f.date = "010181"; }) << 1981 << 1 << 1 << 12 << 35
                                     << 19 << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("short date") << rmc([](fixture::Rmc &f) { f.date = "01018"; }) << 0 << 0 << 0 << 12 << 35 << 19
                                << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    // 8-bit digit arithmetic: ('a' - '0') * 10 + ('b' - '0') = 540, low byte 28.
    QTest::newRow("letters in the time wrap") << rmc([](fixture::Rmc &f) { f.time = "ababab"; }) << 1994 << 3 << 23
                                              << 28 << 28 << 28 << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    // 16-bit year arithmetic: ('-' - '0') * 11 = -33 is 65503 unsigned, not <= 80.
    QTest::newRow("dashes in the year wrap") << rmc([](fixture::Rmc &f) { f.date = "0101--"; }) << 1867 << 1 << 1 << 12
                                             << 35 << 19 << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("short time") << rmc([](fixture::Rmc &f) { f.time = "1235"; }) << 1994 << 3 << 23 << 0 << 0 << 0
                                << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("time with fraction") << rmc([](fixture::Rmc &f) { f.time = "235959.99"; }) << 1994 << 3 << 23 << 23
                                        << 59 << 59 << 48.1173 << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("south") << rmc([](fixture::Rmc &f) {
        f.latitude = "3745.000";
        f.northSouth = "S";
    }) << 1994 << 3 << 23 << 12
                           << 35 << 19 << -37.75 << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("empty hemisphere stays north") << rmc([](fixture::Rmc &f) {
        f.latitude = "3745.000";
        f.northSouth = "";
    }) << 1994 << 3 << 23 << 12 << 35 << 19 << 37.75
                                                  << 11.516666667 << 41.4848 << 1 << 84;
    QTest::newRow("west") << rmc([](fixture::Rmc &f) {
        f.longitude = "07400.600";
        f.eastWest = "W";
    }) << 1994 << 3 << 23 << 12
                          << 35 << 19 << 48.1173 << -74.01 << 41.4848 << 1 << 84;
    QTest::newRow("lower-case status is void") << rmc([](fixture::Rmc &f) { f.status = "a"; }) << 1994 << 3 << 23 << 12
                                               << 35 << 19 << 48.1173 << 11.516666667 << 41.4848 << 0 << 84;
    QTest::newRow("status judged by its first character")
        << rmc([](fixture::Rmc &f) { f.status = "AV"; }) << 1994 << 3 << 23 << 12 << 35 << 19 << 48.1173 << 11.516666667
        << 41.4848 << 1 << 84;
    QTest::newRow("blanks, sign and exponent") << rmc([](fixture::Rmc &f) {
        f.latitude = "  +4.807038e3xyz";
        f.knots = "1E1";
    }) << 1994 << 3 << 23 << 12 << 35 << 19 << 48.1173
                                               << 11.516666667 << 18.52 << 1 << 84;
    QTest::newRow("not a number reads as 0") << rmc([](fixture::Rmc &f) {
        f.latitude = "nan";
        f.longitude = "inf";
        f.knots = "0x10";
    }) << 1994 << 3 << 23 << 12 << 35 << 19 << 0.0
                                             << 0.0 << 0.0 << 1 << 84;
    QTest::newRow("overflowing latitude") << rmc([](fixture::Rmc &f) {
        f.latitude = "1e999";
        f.knots = "-1e999";
    }) << 1994 << 3 << 23 << 12 << 35 << 19
                                          << inf << 11.516666667 << -inf << 1 << 84;
    // Far beyond int range: the degrees are truncated without an int cast.
    QTest::newRow("huge latitude") << rmc([](fixture::Rmc &f) { f.latitude = "1e20"; }) << 1994 << 3 << 23 << 12 << 35
                                   << 19 << 1e18 << 11.516666667 << 41.4848 << 1 << 84;
    // Fields past 50 characters: the 51st is dropped and the rest becomes the
    // next field, so every later field moves one place on.
    QTest::newRow("60-character time field") << QByteArray("$GPRMC,123519" + QByteArray(44, '0')
                                                           + "9A12345678,A,4807.038,N,"
                                                             "01131.000,E,022.4,084.4,230394,003.1,W*6A")
                                             << 0 << 0 << 0 << 12 << 35 << 19 << 0.0 << 0.0 << 0.0 << 1 << 22;
    QTest::newRow("course -7 is 249") << rmc([](fixture::Rmc &f) { f.course = "-7"; }) << 1994 << 3 << 23 << 12 << 35
                                      << 19 << 48.1173 << 11.516666667 << 41.4848 << 1 << 249;
    QTest::newRow("course -300.7 keeps low bits of -300")
        << rmc([](fixture::Rmc &f) { f.course = "-300.7"; }) << 1994 << 3 << 23 << 12 << 35 << 19 << 48.1173
        << 11.516666667 << 41.4848 << 1 << 212;
    // Beyond int range the low 8 bits of the whole number still count.
    QTest::newRow("course 2^32 + 44") << rmc([](fixture::Rmc &f) { f.course = "4294967340"; }) << 1994 << 3 << 23 << 12
                                      << 35 << 19 << 48.1173 << 11.516666667 << 41.4848 << 1 << 44;
    QTest::newRow("infinite course") << rmc([](fixture::Rmc &f) { f.course = "1e400"; }) << 1994 << 3 << 23 << 12 << 35
                                     << 19 << 48.1173 << 11.516666667 << 41.4848 << 1 << 0;
}

void tst_TQGpsTrack::parseRmc()
{
    QFETCH(QByteArray, sentence);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, speed);
    QFETCH(int, valid);
    QFETCH(int, course);

    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    allocate(&track, 1);
    QVERIFY(track.parseRmc(sentence.constData(), 0, 51));
    const TQGpsFix &f = track.fixes[0];
    const QByteArray got = describe(f);
    QVERIFY2(f.year == year && f.month == month && f.day == day, got.constData());
    QVERIFY2(f.hour == hour && f.minute == minute && f.second == second, got.constData());
    QVERIFY2(near(f.latitude, latitude), got.constData());
    QVERIFY2(near(f.longitude, longitude), got.constData());
    QVERIFY2(near(f.speedKmh, speed), got.constData());
    QVERIFY2(f.valid == valid, got.constData());
    QVERIFY2(f.course == course, got.constData());
    QVERIFY2(!track.hasFix, "parseRmc must not touch hasFix");
}

void tst_TQGpsTrack::parseRmcIgnoresBadIndex()
{
    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    QVERIFY2(track.parseRmc(kExample, 0, 51), "parseRmc always reports true");
    allocate(&track, 2);
    QVERIFY(track.parseRmc(kExample, 2, 51));
    QVERIFY(track.parseRmc(kExample, -1, 51));
    QVERIFY2(track.fixes[0].year == 0 && track.fixes[1].year == 0, "an index outside the array must not be written");
    // A larger field limit than the decoder's buffers is held to 50 characters.
    QVERIFY(track.parseRmc(kExample, 0, 100000));
    QCOMPARE(int(track.fixes[0].year), 1994);
}

void tst_TQGpsTrack::courseFilter_data()
{
    QTest::addColumn<QString>("courses");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("lastCourse");
    QTest::addColumn<int>("previousCourse");

    QTest::newRow("settles after two repeats") << "100,102,102,102"
                                               << "100,100,100,102" << 102 << 102;
    QTest::newRow("300 after 44 is still 44") << "44,300"
                                              << "44,44" << 0 << 0;
    QTest::newRow("fractions never settle") << "100,102.5,102.5,102.5"
                                            << "100,100,100,100" << 102 << 102;
    QTest::newRow("small first course is held") << "3,3,3"
                                                << "0,0,3" << 3 << 3;
    QTest::newRow("first course 0") << "0"
                                    << "0" << 0 << 0;
    QTest::newRow("wobbling is held") << "100,102,101,102"
                                      << "100,100,100,100" << 102 << 101;
    QTest::newRow("exactly 5 degrees is held") << "100,105"
                                               << "100,100" << 105 << 0;
    QTest::newRow("just over 5 degrees is taken") << "100,105.01"
                                                  << "100,105" << 0 << 0;
    QTest::newRow("big turn after a hold") << "100,102,150"
                                           << "100,100,150" << 102 << 0;
    QTest::newRow("small negative first course") << "-1"
                                                 << "0" << -1 << 0;
    QTest::newRow("negative first course") << "-10"
                                           << "246" << 0 << 0;
}

void tst_TQGpsTrack::courseFilter()
{
    QFETCH(QString, courses);
    QFETCH(QString, expected);
    QFETCH(int, lastCourse);
    QFETCH(int, previousCourse);

    const QStringList in = courses.split(',');
    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    allocate(&track, in.size());
    for (int i = 0; i < in.size(); ++i) {
        fixture::Rmc f;
        f.course = in[i].toLatin1();
        track.parseRmc(fixture::rmc(f).constData(), i, 51);
    }
    QStringList got;
    for (int i = 0; i < track.count; ++i)
        got << QString::number(track.fixes[i].course);
    QCOMPARE(got.join(','), expected);
    QCOMPARE(track.lastCourse, lastCourse);
    QCOMPARE(track.previousCourse, previousCourse);
}

void tst_TQGpsTrack::isPlausible_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("plausible");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("Munich") << 48.1173 << 11.5167 << true;
    QTest::newRow("latitude 30") << 30.0 << 10.0 << false;
    QTest::newRow("just north of 30") << 30.000001 << 10.0 << true;
    QTest::newRow("latitude 90") << 90.0 << 10.0 << false;
    QTest::newRow("just south of 90") << 89.999999 << 10.0 << true;
    QTest::newRow("longitude 180") << 45.0 << 180.0 << false;
    QTest::newRow("longitude -180") << 45.0 << -180.0 << false;
    QTest::newRow("longitude -179.999999") << 45.0 << -179.999999 << true;
    QTest::newRow("south") << -45.0 << 10.0 << false;
    QTest::newRow("null island") << 0.0 << 0.0 << false;
    QTest::newRow("NaN") << nan << 10.0 << false;
    QTest::newRow("infinite") << inf << 10.0 << false;
}

void tst_TQGpsTrack::isPlausible()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, plausible);
    QCOMPARE(TQGpsTrack::isPlausible(latitude, longitude), plausible);
}

void tst_TQGpsTrack::strd_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasFix");

    const QByteArray model = "DORNAVELT 2CH";
    const QByteArray a = fixture::rmcAt(48.5, 11.5, 50, 90, 10);
    const QByteArray b = fixture::rmcAt(48.6, 11.6, 60, 95, 11);
    QByteArray gn = b;
    gn.replace(0, 6, "$GNRMC");
    const QByteArray voidAt35 = fixture::rmcAt(35, 127, 30, 0, 0, false);

    QTest::newRow("model, RMC, GGA, RMC")
        << model + "\r\n" + a + "\r\n" + fixture::gga() + "\r\n" + b << true << 2 << true;
    QTest::newRow("lower-case prefix not counted") << model + "\r\n" + a.toLower() << false << 0 << false;
    QTest::newRow("no RMC line") << model + "\r\n" + fixture::gga() << false << 0 << false;
    QTest::newRow("only a model line") << model << false << 0 << false;
    QTest::newRow("CR, LF, blank lines, GN") << "\r\r\n" + a + "\n\n\r" + gn + "\r" << true << 2 << true;
    QTest::newRow("sentence without leading $ not counted") << a.mid(1) << false << 0 << false;
    QTest::newRow("text ends at NUL") << a + "\r\n" + QByteArray(1, '\0') + b << true << 1 << true;
    // This source does not look at the status flag.
    QTest::newRow("void fix at 35N 127E counts") << model + "\r\n" + voidAt35 << true << 1 << true;
    QTest::newRow("southern fix") << fixture::rmcAt(-33.9, 151.2, 0, 0) << true << 1 << false;
}

void tst_TQGpsTrack::strd()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, result);
    QFETCH(int, count);
    QFETCH(bool, hasFix);

    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    const QByteArray copy = strdCopy(text);
    QCOMPARE(loadStrd(&track, copy, text.size()), result);
    QCOMPARE(track.count, count);
    QCOMPARE(track.hasFix, hasFix);
    QVERIFY2((track.fixes != nullptr) == (count > 0), "fixes must be allocated exactly when counted");
    if (count > 1) {
        QVERIFY2(track.fixes[1].second == 11 && near(track.fixes[1].latitude, 48.6),
                 describe(track.fixes[1]).constData());
    }
}

void tst_TQGpsTrack::strdStopsAtLength()
{
    // The payload length comes from the file: text beyond it is not read
    // even when the bytes happen to be there.
    const QByteArray a = fixture::rmcAt(48.5, 11.5, 50, 90, 10);
    const QByteArray b = fixture::rmcAt(48.6, 11.6, 60, 95, 11);
    const QByteArray copy = strdCopy(a + "\r\n" + b);
    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    QVERIFY(loadStrd(&track, copy, a.size() + 2));
    QCOMPARE(track.count, 1);
    QCOMPARE(int(track.fixes[0].second), 10);
}

void tst_TQGpsTrack::strdWithoutTerminator()
{
    // A copy that lacks its closing NUL must not be read past its length;
    // an exact-size heap buffer lets the address sanitizer catch an overrun.
    const QByteArray chunk = fixture::strd(fixture::rmcAt(48.5, 11.5, 50, 90, 10));
    std::vector<unsigned char> exact(chunk.begin(), chunk.end());
    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    QVERIFY(track.loadFromStrd(exact.data(), int(exact.size()) - 8));
    QCOMPARE(track.count, 1);
    QVERIFY(track.hasFix);
}

void tst_TQGpsTrack::strdRejectsBadCopies_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("length");
    const QByteArray text = fixture::rmcAt(48.5, 11.5, 50, 90, 10);
    QTest::newRow("not a strd chunk") << QByteArray("strf" + strdCopy(text).mid(4)) << text.size();
    QTest::newRow("negative length") << strdCopy(text) << -5;
    QTest::newRow("zero length") << strdCopy(text) << 0;
}

void tst_TQGpsTrack::strdRejectsBadCopies()
{
    QFETCH(QByteArray, copy);
    QFETCH(int, length);
    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    QVERIFY(!loadStrd(&track, copy, length));
    QVERIFY2(track.count == 0 && !track.fixes && !track.hasFix, "the track must stay empty");
    QVERIFY(!track.loadFromStrd(nullptr, 100));
}

void tst_TQGpsTrack::strdLongTrack()
{
    // One hour of sentences: every line becomes a fix, in order.
    QByteArray text = "DORNAVELT 2CH\r\n";
    for (int s = 0; s < 3600; ++s)
        text += fixture::rmcAt(48 + s * 1e-4, 11, 50, 90, s) + "\r\n" + fixture::gga() + "\r\n";
    TQGpsTrack track(nullptr, TQGpsTrack::SourceAviStrd);
    QVERIFY(loadStrd(&track, strdCopy(text), text.size()));
    QCOMPARE(track.count, 3600);
    const TQGpsFix &last = track.fixes[3599];
    QVERIFY2(last.hour == 0 && last.minute == 59 && last.second == 59, describe(last).constData());
}

void tst_TQGpsTrack::samples_data()
{
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasFix");
    QTest::addColumn<int>("validCount");

    const QByteArray good = fixture::rmcAt(48.5, 11.5, 50, 90, 10);
    QTest::newRow("no samples") << QByteArrayList() << 0 << false << 0;
    QTest::newRow("empty strings") << QByteArrayList({"", "", ""}) << 3 << false << 0;
    QTest::newRow("valid fix") << QByteArrayList({good}) << 1 << true << 1;
    QTest::newRow("void fix at 35N 127E")
        << QByteArrayList({fixture::rmcAt(35, 127, 30, 0, 0, false)}) << 1 << false << 0;
    // Samples are not chosen by their prefix: a GGA still takes a place.
    QTest::newRow("GGA sample counts") << QByteArrayList({fixture::gga(), good}) << 2 << true << 1;
    QTest::newRow("plain text") << QByteArrayList({"hello", good, "world"}) << 3 << true << 1;
    QTest::newRow("valid but southern") << QByteArrayList({fixture::rmcAt(-33.9, 151.2, 0, 0)}) << 1 << false << 1;
}

void tst_TQGpsTrack::samples()
{
    QFETCH(QByteArrayList, texts);
    QFETCH(int, count);
    QFETCH(bool, hasFix);
    QFETCH(int, validCount);

    std::vector<unsigned char *> buffers = sampleBuffers(texts);
    TQGpsTrack track(nullptr, TQGpsTrack::SourceMp4Text);
    QVERIFY(track.loadSamples(&buffers));
    QVERIFY2(buffers.empty(), "the sample buffers belong to the loader, which frees them");
    QCOMPARE(track.count, count);
    QCOMPARE(track.hasFix, hasFix);
    int valid = 0;
    for (int i = 0; i < track.count; ++i)
        valid += track.fixes[i].valid;
    QCOMPARE(valid, validCount);
}

void tst_TQGpsTrack::samplesNullPointers()
{
    // A null sample pointer reads as an empty sample; a null vector as none.
    std::vector<unsigned char *> withNull = {nullptr};
    TQGpsTrack track(nullptr, TQGpsTrack::SourceMp4Text);
    QVERIFY(track.loadSamples(&withNull));
    QCOMPARE(track.count, 1);
    QVERIFY(!track.hasFix);
    QVERIFY(track.loadSamples(nullptr));
    QCOMPARE(track.count, 1);
}

void tst_TQGpsTrack::samplesCutAt255()
{
    // A text sample is decoded from its first 255 characters: the longitude
    // starting at character 256 is cut off, while the strd source (1,023)
    // still reads it.
    const QByteArray s = longSentence();
    std::vector<unsigned char *> buffers = sampleBuffers({s});
    TQGpsTrack fromSample(nullptr, TQGpsTrack::SourceMp4Text);
    fromSample.loadSamples(&buffers);
    QCOMPARE(fromSample.count, 1);
    QVERIFY2(near(fromSample.fixes[0].latitude, 48.1173) && fromSample.fixes[0].longitude == 0.0,
             describe(fromSample.fixes[0]).constData());

    TQGpsTrack fromStrd(nullptr, TQGpsTrack::SourceAviStrd);
    QVERIFY(loadStrd(&fromStrd, strdCopy(s), s.size()));
    QVERIFY2(near(fromStrd.fixes[0].longitude, 11.516666667), describe(fromStrd.fixes[0]).constData());
}

void tst_TQGpsTrack::dat_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasFix");

    const QByteArray a = fixture::rmcAt(48.5, 11.5, 50, 90, 10);
    const QByteArray b = fixture::rmcAt(48.6, 11.6, 60, 95, 11);
    QTest::newRow("RMC, GGA, RMC") << fixture::datFile(a + "\r\n" + fixture::gga() + "\r\n" + b + "\r\n") << 2 << true;
    QTest::newRow("no line breaks") << fixture::datFile(a + b) << 2 << true;
    QTest::newRow("leading piece without $ kept") << fixture::datFile(a.mid(1) + "\r\n" + b) << 2 << true;
    QTest::newRow("leading piece of other text skipped")
        << fixture::datFile("garbage " + a.mid(1) + "\r\n" + b) << 1 << true;
    QTest::newRow("lower-case prefix skipped") << fixture::datFile(a.toLower() + b) << 1 << true;
    QTest::newRow("text ends at NUL") << fixture::datFile(a + QByteArray(1, '\0') + b) << 1 << true;
    QTest::newRow("void fix at 35N 127E") << fixture::datFile(fixture::rmcAt(35, 127, 30, 0, 0, false)) << 1 << false;
    QTest::newRow("header only") << fixture::datFile("") << 0 << false;
    QTest::newRow("short file") << QByteArray("TARN") << 0 << false;
    QTest::newRow("empty file") << QByteArray() << 0 << false;
    QTest::newRow("27 bytes") << fixture::datFile("$") << 0 << false;
    QTest::newRow("GN and GP") << fixture::datFile("$GNRMC,,A,4807.038,N,01131.000,E$GPRMC,,V") << 2 << true;
}

void tst_TQGpsTrack::dat()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(bool, hasFix);
    fixture::Stream stream(file);
    QVERIFY2(stream.get(), "temporary file");
    TQGpsTrack track(stream.get(), TQGpsTrack::SourceDatFile);
    QCOMPARE(track.count, count);
    QCOMPARE(track.hasFix, hasFix);
    QVERIFY2((track.fixes != nullptr) == (count > 0), "fixes must be allocated exactly when counted");
}

void tst_TQGpsTrack::datDecodesPieces()
{
    // A sentence without a checksum keeps its line break in the date field;
    // only the first six characters are read, so the date still decodes.
    const QByteArray text = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394\r\n"
                            "$GPGGA,1,2,3\r\n"
                            "$GPRMC,123520,A,4807.038,S,01131.000,W,022.4,084.4,240394\r\n";
    fixture::Stream stream(fixture::datFile(text));
    TQGpsTrack track(stream.get(), TQGpsTrack::SourceDatFile);
    QCOMPARE(track.count, 2);
    const TQGpsFix &a = track.fixes[0];
    const TQGpsFix &b = track.fixes[1];
    QVERIFY2(a.year == 1994 && a.day == 23 && a.second == 19 && near(a.latitude, 48.1173), describe(a).constData());
    QVERIFY2(b.day == 24 && b.second == 20 && near(b.latitude, -48.1173) && near(b.longitude, -11.516666667)
                 && b.course == 84,
             describe(b).constData());
}

void tst_TQGpsTrack::datCutAt255()
{
    // "$" plus at most 254 characters: the same cut as a text sample.
    fixture::Stream stream(fixture::datFile(longSentence()));
    TQGpsTrack track(stream.get(), TQGpsTrack::SourceDatFile);
    QCOMPARE(track.count, 1);
    QVERIFY2(near(track.fixes[0].latitude, 48.1173) && track.fixes[0].longitude == 0.0,
             describe(track.fixes[0]).constData());
}

void tst_TQGpsTrack::positionRulePerSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<bool>("position");

    const QByteArray valid = fixture::rmcAt(48.5, 11.5, 50, 90, 10);
    const QByteArray voidAt35 = fixture::rmcAt(35, 127, 30, 0, 0, false);
    const QByteArray emptyVoid = "$GPRMC,,V,,,,,,,,,,N*53";
    fixture::Rmc blank;
    blank.latitude = blank.northSouth = blank.longitude = blank.eastWest = "";
    const QByteArray validWithoutPosition = fixture::rmc(blank);
    const QByteArray southern = fixture::rmcAt(-33.9, 151.2, 40, 0);

    const struct {
        TQGpsTrack::Source source;
        const char *name;
        bool voidCounts;
    } sources[] = {{TQGpsTrack::SourceAviStrd, "strd", true},
                   {TQGpsTrack::SourceMp4Text, "text sample", false},
                   {TQGpsTrack::SourceDatFile, ".DAT", false}};
    for (const auto &s : sources) {
        const auto row = [&s](const char *what) { return QByteArray(s.name) + ", " + what; };
        QTest::newRow(row("valid").constData()) << int(s.source) << valid << true;
        // Only the strd text leaves the status out of the rule.
        QTest::newRow(row("void at 35N 127E").constData()) << int(s.source) << voidAt35 << s.voidCounts;
        QTest::newRow(row("empty void").constData()) << int(s.source) << emptyVoid << false;
        QTest::newRow(row("valid without a position").constData()) << int(s.source) << validWithoutPosition << false;
        QTest::newRow(row("valid but southern").constData()) << int(s.source) << southern << false;
    }
}

void tst_TQGpsTrack::positionRulePerSource()
{
    // The rule that says whether a track has a fix is the rule that says
    // whether each fix carries a position (the map follows only those): one
    // sentence, through the real loader of each source, gives both.
    QFETCH(int, source);
    QFETCH(QByteArray, sentence);
    QFETCH(bool, position);

    std::unique_ptr<TQGpsTrack> track;
    if (source == TQGpsTrack::SourceAviStrd) {
        track = std::make_unique<TQGpsTrack>(nullptr, TQGpsTrack::SourceAviStrd);
        const QByteArray text = "DORNAVELT 2CH\r\n" + sentence;
        QVERIFY(loadStrd(track.get(), strdCopy(text), text.size()));
    } else if (source == TQGpsTrack::SourceMp4Text) {
        track = std::make_unique<TQGpsTrack>(nullptr, TQGpsTrack::SourceMp4Text);
        std::vector<unsigned char *> buffers = sampleBuffers({sentence});
        QVERIFY(track->loadSamples(&buffers));
    } else {
        const fixture::Stream stream(fixture::datFile(sentence + "\r\n"));
        track = std::make_unique<TQGpsTrack>(stream.get(), TQGpsTrack::SourceDatFile);
    }
    QCOMPARE(track->count, 1);
    QCOMPARE(track->hasPosition(track->fixes[0]), position);
    QCOMPARE(track->hasFix, position);
}

void tst_TQGpsTrack::aviEndToEnd_data()
{
    QTest::addColumn<QByteArray>("strdText");
    QTest::addColumn<bool>("movieText");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasFix");

    const QByteArray lines = "DORNAVELT 2CH\r\n" + fixture::rmcAt(48.5, 11.5, 50, 90, 10) + "\r\n" + fixture::gga()
        + "\r\n" + fixture::rmcAt(48.6, 11.6, 60, 95, 11) + "\r\n";
    QTest::newRow("strd with two RMC lines") << lines << false << 2 << true;
    QTest::newRow("strd with a void fix")
        << "QUESSEL\r\n" + fixture::rmcAt(35, 127, 30, 0, 0, false) << false << 1 << true;
    QTest::newRow("no strd chunk") << QByteArray() << false << 0 << false;
    // Text chunks in the movie list are not decoded.
    QTest::newRow("only movie text chunks") << QByteArray() << true << 0 << false;
}

void tst_TQGpsTrack::aviEndToEnd()
{
    QFETCH(QByteArray, strdText);
    QFETCH(bool, movieText);
    QFETCH(int, count);
    QFETCH(bool, hasFix);

    fixture::AviBuilder avi;
    fixture::AviStream video;
    video.header.length = 1800;
    video.strf = fixture::strfVideo(1280, 720);
    if (!strdText.isEmpty())
        video.strd = fixture::strd(strdText);
    avi.streams << video;
    avi.chunks << fixture::AviChunk {"00dc", QByteArray(100, 'v'), 0x10};
    if (movieText)
        avi.chunks << fixture::AviChunk {"02tx", fixture::rmcAt(48.5, 11.5, 50, 90, 10), 0};

    fixture::Stream stream(avi.build());
    TQGpsTrack track(stream.get(), TQGpsTrack::SourceAviStrd);
    QCOMPARE(track.count, count);
    QCOMPARE(track.hasFix, hasFix);
}

void tst_TQGpsTrack::mp4EndToEnd_data()
{
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<bool>("textTrack");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasFix");

    QTest::newRow("three sentences") << QByteArrayList({fixture::rmcAt(48.5, 11.5, 50, 90, 10),
                                                        fixture::rmcAt(48.6, 11.6, 50, 90, 11),
                                                        fixture::rmcAt(48.7, 11.7, 50, 90, 12)})
                                     << true << 3 << true;
    QTest::newRow("empty samples") << QByteArrayList({"", ""}) << true << 2 << false;
    QTest::newRow("void fix at 35N 127E")
        << QByteArrayList({fixture::rmcAt(35, 127, 30, 0, 0, false)}) << true << 1 << false;
    QTest::newRow("no text track") << QByteArrayList() << false << 0 << false;
}

void tst_TQGpsTrack::mp4EndToEnd()
{
    QFETCH(QByteArrayList, texts);
    QFETCH(bool, textTrack);
    QFETCH(int, count);
    QFETCH(bool, hasFix);

    fixture::Mp4Builder mp4;
    mp4.emtoText = "rec-velkor-2";
    fixture::Mp4Track video;
    video.handler = "vide";
    video.format = "avc1";
    video.samples << QByteArray(64, 'v');
    mp4.tracks << video;
    if (textTrack) {
        fixture::Mp4Track text;
        for (const QByteArray &t : texts)
            text.samples << fixture::textSample(t);
        mp4.tracks << text;
    }
    fixture::Stream stream(mp4.build());
    TQGpsTrack track(stream.get(), TQGpsTrack::SourceMp4Text);
    QCOMPARE(track.count, count);
    QCOMPARE(track.hasFix, hasFix);
    if (count == 3) {
        QVERIFY2(track.fixes[2].second == 12 && near(track.fixes[2].latitude, 48.7),
                 describe(track.fixes[2]).constData());
    }
}

QTEST_GUILESS_MAIN(tst_TQGpsTrack)
#include "tst_tq_gps_track.moc"
