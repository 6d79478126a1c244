#include <cmath>
#include <cstring>
#include <limits>

#include <QtTest>

#include "formats/tq_gps_text.h"

namespace {

bool near(double a, double b)
{
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) < 1e-5;
}

const char *orNull(const QByteArray &text, bool isNull)
{
    return isNull ? nullptr : text.constData();
}

} // namespace

class tst_TQGpsText : public QObject
{
    Q_OBJECT
private slots:
    void readNumber_data();
    void readNumber();
    void skipBlanks_data();
    void skipBlanks();
    void copyToken_data();
    void copyToken();
    void isNumber_data();
    void isNumber();
    void finders_data();
    void finders();
    void parseDate_data();
    void parseDate();
    void parseTime_data();
    void parseTime();
    void parseSensorLine_data();
    void parseSensorLine();
    void parseValueAfterEquals_data();
    void parseValueAfterEquals();
    void parseValueBefore_data();
    void parseValueBefore();
    void parsePositionLine_data();
    void parsePositionLine();
};

void tst_TQGpsText::readNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << QByteArray("") << 0.0;
    QTest::newRow("integer") << QByteArray("12") << 12.0;
    QTest::newRow("blanks, sign, exponent, junk") << QByteArray(" \t-3.5e2x") << -350.0;
    QTest::newRow("plus sign") << QByteArray("+7") << 7.0;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5;
    QTest::newRow("trailing point") << QByteArray("5.") << 5.0;
    QTest::newRow("point alone") << QByteArray(".") << 0.0;
    QTest::newRow("sign alone") << QByteArray("-") << 0.0;
    QTest::newRow("exponent alone") << QByteArray("e5") << 0.0;
    QTest::newRow("exponent without digits") << QByteArray("1e+") << 1.0;
    QTest::newRow("decimal comma stops") << QByteArray("1,5") << 1.0;
    QTest::newRow("nmea latitude") << QByteArray("4807.038") << 4807.038;
    // Decimal only: the words and hex forms strtod knows give 0 here, so a
    // field can never produce NaN.
    QTest::newRow("inf word") << QByteArray("inf") << 0.0;
    QTest::newRow("nan word") << QByteArray("nan") << 0.0;
    QTest::newRow("hex") << QByteArray("0x1p3") << 0.0;
    QTest::newRow("overflow") << QByteArray("1e999") << inf;
    QTest::newRow("negative overflow") << QByteArray("-1e999") << -inf;
    QTest::newRow("underflow") << QByteArray("1e-999") << 0.0;
    QTest::newRow("underflow with big mantissa") << QByteArray("123456e-999") << 0.0;
    QTest::newRow("huge exponent digits") << QByteArray("1e99999999999999999999") << inf;
    QTest::newRow("zero with huge exponent") << QByteArray("0e99999") << 0.0;
}

void tst_TQGpsText::readNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    const double got = tqgpstext::readNumber(text.constData());
    QVERIFY2(!std::isnan(got), "never NaN");
    QVERIFY2(near(got, value), QByteArray::number(got, 'g', 17).constData());
    QCOMPARE(tqgpstext::readNumber(nullptr), 0.0);
}

void tst_TQGpsText::skipBlanks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("isNull");
    QTest::newRow("null") << QByteArray() << 0 << true;
    QTest::newRow("none") << QByteArray("abc") << 0 << false;
    QTest::newRow("three") << QByteArray("   abc") << 3 << false;
    QTest::newRow("tab is not a blank") << QByteArray("\tabc") << 0 << false;
    QTest::newRow("at most 255") << QByteArray(300, ' ') + "x" << 255 << false;
}

void tst_TQGpsText::skipBlanks()
{
    QFETCH(QByteArray, text);
    QFETCH(int, skipped);
    QFETCH(bool, isNull);
    const char *in = orNull(text, isNull);
    const char *out = tqgpstext::skipBlanks(in);
    if (isNull) {
        QVERIFY(!out);
        return;
    }
    QCOMPARE(int(out - in), skipped);
}

void tst_TQGpsText::copyToken_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<int>("outSize");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("returnsNull");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("null") << QByteArray() << true << ' ' << 256 << QByteArray() << true << QByteArray();
    QTest::newRow("empty") << QByteArray("") << false << ' ' << 256 << QByteArray() << true << QByteArray();
    QTest::newRow("spaces then token") << QByteArray("  abc def") << false << ' ' << 256 << QByteArray("abc") << false
                                       << QByteArray("def");
    QTest::newRow("delimiter first") << QByteArray(" ,x") << false << ',' << 256 << QByteArray() << false
                                     << QByteArray("x");
    QTest::newRow("runs to the end") << QByteArray("abc") << false << ' ' << 256 << QByteArray("abc") << false
                                     << QByteArray("");
    QTest::newRow("only spaces") << QByteArray("   ") << false << ',' << 256 << QByteArray() << false << QByteArray("");
    QTest::newRow("at most 255") << QByteArray(255, 'a') + "bc" << false << ' ' << 256 << QByteArray(255, 'a') << false
                                 << QByteArray("c");
    QTest::newRow("255 at the end") << QByteArray(255, 'a') << false << ' ' << 256 << QByteArray(255, 'a') << false
                                    << QByteArray("");
    QTest::newRow("small buffer") << QByteArray("abcdef g") << false << ' ' << 4 << QByteArray("abc") << false
                                  << QByteArray("ef g");
}

void tst_TQGpsText::copyToken()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isNull);
    QFETCH(char, delimiter);
    QFETCH(int, outSize);
    QFETCH(QByteArray, token);
    QFETCH(bool, returnsNull);
    QFETCH(QByteArray, rest);

    QByteArray out(outSize + 4, 'Z');
    const char *in = orNull(text, isNull);
    const char *next = tqgpstext::copyToken(in, delimiter, out.data(), outSize);
    QCOMPARE(QByteArray(out.constData()), token);
    QVERIFY2(out[outSize] == 'Z', "wrote past the buffer");
    QCOMPARE(next == nullptr, returnsNull);
    if (next) {
        QVERIFY2(next >= in && next <= in + text.size(), "must not step past the terminator");
        QCOMPARE(QByteArray(next), rest);
    }
}

void tst_TQGpsText::isNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("number");
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("decimal") << QByteArray("12.5") << true;
    QTest::newRow("negative") << QByteArray("-0.03") << true;
    QTest::newRow("only signs and points") << QByteArray("--..") << true;
    QTest::newRow("exponent") << QByteArray("1e5") << false;
    QTest::newRow("plus sign") << QByteArray("+1") << false;
    QTest::newRow("leading space") << QByteArray(" 1") << false;
    QTest::newRow("trailing letter") << QByteArray("25T") << false;
}

void tst_TQGpsText::isNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, number);
    QCOMPARE(tqgpstext::isNumber(text.constData()), number);
    QVERIFY(!tqgpstext::isNumber(nullptr));
}

void tst_TQGpsText::finders_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<int>("patternAt");
    QTest::addColumn<int>("charAt");
    QTest::newRow("after blanks") << QByteArray("  abX:1") << QByteArray("X:") << 2 << 2;
    QTest::newRow("at the start") << QByteArray("X:1") << QByteArray("X:") << 0 << 0;
    QTest::newRow("first of two") << QByteArray("aX:X:") << QByteArray("X:") << 1 << 1;
    QTest::newRow("absent") << QByteArray("Y:1") << QByteArray("X:") << -1 << -1;
    QTest::newRow("char present, pattern not") << QByteArray("X 1") << QByteArray("X:") << -1 << 0;
    QTest::newRow("empty text") << QByteArray("") << QByteArray("X:") << -1 << -1;
}

void tst_TQGpsText::finders()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(int, patternAt);
    QFETCH(int, charAt);
    QCOMPARE(tqgpstext::findPattern(text.constData(), pattern.constData()), patternAt);
    QCOMPARE(tqgpstext::findChar(text.constData(), pattern.at(0)), charAt);
    QCOMPARE(tqgpstext::findPattern(nullptr, "X"), -1);
    QCOMPARE(tqgpstext::findChar(nullptr, 'X'), -1);
}

void tst_TQGpsText::parseDate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("date") << QByteArray("2026-05-12") << true << 2026 << 5 << 12;
    QTest::newRow("slashes") << QByteArray("2026/05/12") << false << 0 << 0 << 0;
    QTest::newRow("too short") << QByteArray("2026-05-1") << false << 0 << 0 << 0;
    QTest::newRow("too long") << QByteArray("2026-05-123") << false << 0 << 0 << 0;
    QTest::newRow("letter") << QByteArray("20a6-05-12") << false << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0 << 0 << 0;
}

void tst_TQGpsText::parseDate()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    TQGpsFix fix = {};
    QCOMPARE(tqgpstext::parseDate(text.constData(), &fix), ok);
    QCOMPARE(int(fix.year), year);
    QCOMPARE(int(fix.month), month);
    QCOMPARE(int(fix.day), day);
}

void tst_TQGpsText::parseTime_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::newRow("time") << QByteArray("14:03:27") << true << 14 << 3 << 27;
    QTest::newRow("dots") << QByteArray("14.03.27") << false << 0 << 0 << 0;
    QTest::newRow("too short") << QByteArray("14:03:2") << false << 0 << 0 << 0;
    QTest::newRow("fraction") << QByteArray("14:03:27.5") << false << 0 << 0 << 0;
    QTest::newRow("letter") << QByteArray("1x:03:27") << false << 0 << 0 << 0;
}

void tst_TQGpsText::parseTime()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    TQGpsFix fix = {};
    QCOMPARE(tqgpstext::parseTime(text.constData(), &fix), ok);
    QCOMPARE(int(fix.hour), hour);
    QCOMPARE(int(fix.minute), minute);
    QCOMPARE(int(fix.second), second);
    QVERIFY(!tqgpstext::parseTime(nullptr, &fix));
}

void tst_TQGpsText::parseSensorLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("temperature"); // -999 when not written
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("full line") << QByteArray("X:0.12 Y:-0.03 Z:0.98 25.5T") << true << 0.12 << -0.03 << 0.98 << 25.5;
    QTest::newRow("leading blanks") << QByteArray("   X:1 Y:2 Z:3 -4T") << true << 1.0 << 2.0 << 3.0 << -4.0;
    QTest::newRow("no temperature") << QByteArray("X:1 Y:2 Z:3") << true << 1.0 << 2.0 << 3.0 << -999.0;
    QTest::newRow("temperature not a number") << QByteArray("X:1 Y:2 Z:3 hot") << true << 1.0 << 2.0 << 3.0 << -999.0;
    QTest::newRow("temperature without T") << QByteArray("X:1 Y:2 Z:3 21") << true << 1.0 << 2.0 << 3.0 << 21.0;
    QTest::newRow("axes in any order") << QByteArray("Z:3 Y:2 X:1 ") << true << 1.0 << 2.0 << 3.0 << -999.0;
    QTest::newRow("missing Z") << QByteArray("X:1 Y:2") << false << 0.0 << 0.0 << 0.0 << -999.0;
    QTest::newRow("Y not a number") << QByteArray("X:1 Y:abc Z:3") << false << 0.0 << 0.0 << 0.0 << -999.0;
    QTest::newRow("empty value") << QByteArray("X: Y:2 Z:3") << false << 0.0 << 0.0 << 0.0 << -999.0;
    // Beyond float range: saturates instead of an undefined narrowing.
    QTest::newRow("huge value") << QByteArray("X:1" + QByteArray(60, '0') + " Y:2 Z:3") << true << inf << 2.0 << 3.0
                                << -999.0;
}

void tst_TQGpsText::parseSensorLine()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, temperature);
    float gx = 0, gy = 0, gz = 0, t = -999;
    QCOMPARE(tqgpstext::parseSensorLine(text.constData(), &gx, &gy, &gz, &t), ok);
    QVERIFY2(near(gx, x) && near(gy, y) && near(gz, z),
             (QByteArray::number(gx) + " " + QByteArray::number(gy) + " " + QByteArray::number(gz)).constData());
    QVERIFY2(near(t, temperature), QByteArray::number(t).constData());
}

void tst_TQGpsText::parseValueAfterEquals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("value then comma") << QByteArray("speed=45.5,km") << true << 45.5;
    QTest::newRow("value at the end") << QByteArray("a=-1") << true << -1.0;
    QTest::newRow("first equals") << QByteArray("a=1,b=2") << true << 1.0;
    QTest::newRow("no equals") << QByteArray("speed 45") << false << 0.0;
    QTest::newRow("not a number") << QByteArray("x=abc,1") << false << 0.0;
    QTest::newRow("empty value") << QByteArray("x=,1") << false << 0.0;
}

void tst_TQGpsText::parseValueAfterEquals()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double got = 0;
    QCOMPARE(tqgpstext::parseValueAfterEquals(text.constData(), &got), ok);
    QVERIFY2(near(got, value), QByteArray::number(got).constData());
}

void tst_TQGpsText::parseValueBefore_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("number then unit") << QByteArray("45km/h") << QByteArray("km/h") << true << 45.0;
    QTest::newRow("blanks around") << QByteArray("  12.5 km/h") << QByteArray("km/h") << true << 12.5;
    QTest::newRow("first occurrence") << QByteArray("3kk") << QByteArray("k") << true << 3.0;
    QTest::newRow("words before") << QByteArray("fast km/h") << QByteArray("km/h") << false << 0.0;
    QTest::newRow("pattern absent") << QByteArray("45") << QByteArray("km/h") << false << 0.0;
    QTest::newRow("nothing before") << QByteArray("km/h") << QByteArray("km/h") << false << 0.0;
}

void tst_TQGpsText::parseValueBefore()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double got = 0;
    QCOMPARE(tqgpstext::parseValueBefore(text.constData(), pattern.constData(), &got), ok);
    QVERIFY2(near(got, value), QByteArray::number(got).constData());
}

void tst_TQGpsText::parsePositionLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("speed");
    QTest::newRow("north east") << QByteArray("G 37.5665 N 126.9780 E 45km/h") << true << 37.5665 << 126.978 << 45.0;
    QTest::newRow("south west") << QByteArray("G 33.9 S 70.6 W 12.5km/h") << true << -33.9 << -70.6 << 12.5;
    QTest::newRow("no G") << QByteArray("37.5 N 126.9 E 45km/h") << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("no hemisphere") << QByteArray("G 37.5 126.9 E 45km/h") << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("no east or west") << QByteArray("G 37.5 N 126.9 45km/h") << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("latitude not a number") << QByteArray("G abc N 126.9 E 45km/h") << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("speed not a number") << QByteArray("G 37.5 N 126.9 E fastkm/h") << false << 0.0 << 0.0 << 0.0;
}

void tst_TQGpsText::parsePositionLine()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, speed);
    TQGpsFix fix = {};
    QCOMPARE(tqgpstext::parsePositionLine(text.constData(), &fix), ok);
    QVERIFY2(near(fix.latitude, latitude) && near(fix.longitude, longitude) && near(fix.speedKmh, speed),
             (QByteArray::number(fix.latitude) + " " + QByteArray::number(fix.longitude) + " "
              + QByteArray::number(fix.speedKmh))
                 .constData());
}

QTEST_GUILESS_MAIN(tst_TQGpsText)
#include "tst_tq_gps_text.moc"
