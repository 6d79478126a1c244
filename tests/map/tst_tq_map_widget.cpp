#include <cmath>
#include <limits>

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include "map/tq_map_widget.h"
#include "map/tq_speed_label.h"
#include "map/tq_web_view.h"
#include "map_fixtures.h"
#include "map_test_server.h"
#include "support/fixture_files.h"
#include "support/nmea_writer.h"
#include "support/required_tool.h"

namespace {

// One text sample (or strd line) of a recording's GPS track: a sentence with
// a fix, a void sentence (status V) that still names a position and a speed,
// the empty void sentence of a receiver without reception, a valid sentence
// that names a speed and no position, or an empty sample as a muxer writes
// between timed sentences.
struct Sample {
    enum Kind { Fix, Void, EmptyVoid, NoPosition, Gap } kind;
    double metres = 0; // north of the drive's start
    double speedKmh = 0;
};
using Samples = std::vector<Sample>;

QByteArray speedOnly(double speedKmh)
{
    fixture::Rmc fields;
    fields.latitude = fields.northSouth = fields.longitude = fields.eastWest = "";
    fields.knots = QByteArray::number(speedKmh / 1.852, 'f', 3);
    return fixture::rmc(fields);
}

QList<QByteArray> sampleTexts(const Samples &samples, double latitude)
{
    QList<QByteArray> texts;
    int second = 12 * 3600;
    for (const Sample &sample : samples) {
        if (sample.kind == Sample::Gap)
            texts << QByteArray();
        else if (sample.kind == Sample::EmptyVoid)
            texts << QByteArray("$GPRMC,,V,,,,,,,,,,N*53");
        else if (sample.kind == Sample::NoPosition)
            texts << speedOnly(sample.speedKmh);
        else
            texts << fixture::rmcAt(latitude + sample.metres / mapfix::kMetresPerDegree, 37.6, sample.speedKmh, 0,
                                    second, sample.kind == Sample::Fix);
        ++second;
    }
    return texts;
}

// A recording item whose track the given source's loader fills from texts:
// the samples of an MP4 text track or the lines of an AVI's strd text.
std::unique_ptr<TQVideoItem> sourceItem(int source, const QList<QByteArray> &texts)
{
    return source == TQGpsTrack::SourceAviStrd ? mapfix::makeStrdItem(texts) : mapfix::makeSampleItem(texts);
}

// The playback tick that lands in the middle of sample i of n.
void tickAtSample(TQMapWidget &widget, int i, int n)
{
    widget.positionChanged(qlonglong(i) * 1000 + 500, qlonglong(n) * 1000);
}

QString srtTime(int ms)
{
    return QStringLiteral("00:00:%1,%2")
        .arg(ms / 1000, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The read-out wired to the widget as the main window wires them; its number
// label, or null when the wiring or the label is missing.
QLabel *wireReadout(TQMapWidget &widget, TQSpeedLabel &readout)
{
    widget.speedReadout = &readout;
    if (!QObject::connect(&widget, SIGNAL(updateSpeed(int)), &readout, SLOT(onUpdateSpeed(int))))
        return nullptr;
    return readout.findChildren<QLabel *>().value(0);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<mapfix::Point>)
Q_DECLARE_METATYPE(Samples)

using mapfix::Point;

// The map widget's own rules: script texts, distances, the fix picked for a
// playback position, the speed sent to the read-out, the 20 m rule and the
// reverse-geocoding time-out. The probe is aimed at a closed local port, so
// every widget here stays offline; where a page is needed the test builds
// the view itself.
class tst_TQMapWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void distanceMeters_data();
    void distanceMeters();
    void moveToLocationScript_data();
    void moveToLocationScript();
    void routeScriptOfTheExample();
    void routeScriptRules_data();
    void routeScriptRules();

    void speedSent_data();
    void speedSent();
    void fixIndex_data();
    void fixIndex();
    void locationUntouchedWithoutFix();
    void updateMapIsQueuedAndIgnoresItemsWithoutTrack();
    void readOutFollowsTheRecording();
    void speedHoldsOverSamplesWithoutAFix_data();
    void speedHoldsOverSamplesWithoutAFix();
    void speedHoldsThroughAGapTrackMadeByFfmpeg();

    void mapMovesOnlyBeyond20Metres_data();
    void mapMovesOnlyBeyond20Metres();
    void tickWithoutFixLeavesTheMapAndMovesOnTheNextFix();
    void markerHoldsOverSamplesWithoutAFix_data();
    void markerHoldsOverSamplesWithoutAFix();
    void moveOutsideTheBoxEvaluatesNothing_data();
    void moveOutsideTheBoxEvaluatesNothing();
    void routeOfATrackWithoutFixIsNotDrawn();

    void addressFromThePage();
    void addressTimesOut();

    void destroyedWhileThePageLoads();

private:
    QTemporaryDir home;
};

void tst_TQMapWidget::initTestCase()
{
    QVERIFY2(home.isValid(), "a temporary folder for the map's cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    const quint16 port = closedPort();
    QVERIFY2(port != 0, "a free local port");
    qputenv("TOVAREK_MAP_PROBE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port) + "/");
    qputenv("TOVAREK_MAP_TILE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port) + "/{z}/{x}/{y}.png");
}

void tst_TQMapWidget::distanceMeters_data()
{
    QTest::addColumn<double>("latitude1");
    QTest::addColumn<double>("longitude1");
    QTest::addColumn<double>("latitude2");
    QTest::addColumn<double>("longitude2");
    QTest::addColumn<double>("metres");

    // With the rounded degree factor one degree along a meridian is
    // 6378137 * 0.0174533 = 111319.54 m; with pi / 180 it would be 111319.49.
    QTest::newRow("same point") << 55.75 << 37.62 << 55.75 << 37.62 << 0.0;
    QTest::newRow("one degree north") << 0.0 << 0.0 << 1.0 << 0.0 << 111319.5385;
    QTest::newRow("one degree east at the equator") << 0.0 << 0.0 << 0.0 << 1.0 << 111319.5385;
    QTest::newRow("east at 60 degrees is half") << 60.0 << 10.0 << 60.0 << 10.001 << 55.65973;
    QTest::newRow("the route's start point") << -1.0 << -1.0 << 55.1 << 37.2 << 7146631.977;
}

void tst_TQMapWidget::distanceMeters()
{
    QFETCH(double, latitude1);
    QFETCH(double, longitude1);
    QFETCH(double, latitude2);
    QFETCH(double, longitude2);
    QFETCH(double, metres);
    const double got = TQMapWidget::distanceMeters(latitude1, longitude1, latitude2, longitude2);
    QVERIFY2(std::fabs(got - metres) <= std::max(1e-3, metres * 1e-6),
             qPrintable(QStringLiteral("%1 m, expected %2 m").arg(got, 0, 'f', 4).arg(metres, 0, 'f', 4)));
    QCOMPARE(TQMapWidget::distanceMeters(latitude2, longitude2, latitude1, longitude1), got);
}

void tst_TQMapWidget::moveToLocationScript_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("script");

    QTest::newRow("the example") << 55.75 << 37.62 << 90.0 << "moveToLocation(55.750000,37.620000,90.00)";
    QTest::newRow("angle with two decimals") << 55.75 << 37.62 << 7.0 << "moveToLocation(55.750000,37.620000,7.00)";
    QTest::newRow("west and rounding") << 51.4778 << -0.0014999 << 255.0
                                       << "moveToLocation(51.477800,-0.001500,255.00)";
}

void tst_TQMapWidget::moveToLocationScript()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, angle);
    QFETCH(QString, script);
    QCOMPARE(TQMapWidget::moveToLocationScript(latitude, longitude, angle), script);
}

void tst_TQMapWidget::routeScriptOfTheExample()
{
    const auto item = mapfix::makeItem({{55.1, 37.2}, {55.2, 37.3}});
    QCOMPARE(TQMapWidget::routeScript(item->track),
             QStringLiteral("if (routePath) {myMap.geoObjects.remove(routePath); delete routePath; routePath = null;}"
                            "routePath = new ymaps.Polyline([[55.100000,37.200000],[55.200000,37.300000]], "
                            "{},{strokeColor: \"#FF0000\",strokeWidth: 4,strokeOpacity: 0.7});"
                            "myMap.geoObjects.add(routePath);moveToLocation(55.100000,37.200000,0);"));
}

void tst_TQMapWidget::routeScriptRules_data()
{
    QTest::addColumn<std::vector<Point>>("points");
    QTest::addColumn<bool>("hasFix");
    QTest::addColumn<QString>("route"); // the points between "Polyline([" and "], {}", "" for no script

    const double metre = 1 / mapfix::kMetresPerDegree;
    QTest::newRow("closer than 2 m to the last kept point")
        << std::vector<Point> {{56.0, 38.0}, {56.0 + 1.5 * metre, 38.0}, {56.0 + 2.5 * metre, 38.0}} << true
        << "[56.000000,38.000000],[56.000022,38.000000]";
    QTest::newRow("outside the box, kept in between")
        << std::vector<Point> {{30.0, 38.0}, {56.0, 180.0}, {56.0, 38.0}, {90.0, 38.0}, {56.1, -179.9}} << true
        << "[56.000000,38.000000],[56.100000,-179.900000]";
    QTest::newRow("not a number") << std::vector<Point> {{std::nan(""), 38.0}, {56.0, 38.0}} << true
                                  << "[56.000000,38.000000]";
    QTest::newRow("nothing in the box") << std::vector<Point> {{29.9, 38.0}, {-33.9, 151.2}} << true << "";
    QTest::newRow("no has-fix flag") << std::vector<Point> {{56.0, 38.0}} << false << "";
    QTest::newRow("empty track") << std::vector<Point> {} << true << "";
}

void tst_TQMapWidget::routeScriptRules()
{
    QFETCH(std::vector<Point>, points);
    QFETCH(bool, hasFix);
    QFETCH(QString, route);
    const auto item = mapfix::makeItem(points, hasFix);
    const QString script = TQMapWidget::routeScript(item->track);
    if (route.isEmpty()) {
        QVERIFY2(script.isEmpty(), qPrintable(script));
        return;
    }
    const int begin = script.indexOf(QStringLiteral("Polyline([")) + 10;
    const int end = script.indexOf(QStringLiteral("], {}"));
    QCOMPARE(script.mid(begin, end - begin), route);
    // Centred on the first kept point.
    QVERIFY2(script.endsWith(QStringLiteral("moveToLocation(") + route.mid(1, route.indexOf(']') - 1)
                             + QStringLiteral(",0);")),
             qPrintable(script));
}

void tst_TQMapWidget::speedSent_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("sent"); // -1: nothing sent

    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("truncated") << 57.9 << 57;
    QTest::newRow("just below the limit") << 499.9 << 499;
    QTest::newRow("the limit") << 500.0 << -1;
    QTest::newRow("negative") << -0.1 << -1;
    QTest::newRow("not a number") << std::nan("") << -1;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1;
}

void tst_TQMapWidget::speedSent()
{
    QFETCH(double, speed);
    QFETCH(int, sent);
    TQMapWidget widget;
    const auto item = mapfix::makeItem({{55.1, 37.2, speed}});
    widget.onUpdateMap(item.get());
    QSignalSpy spy(&widget, &TQMapWidget::updateSpeed);
    QVERIFY(spy.isValid());
    widget.positionChanged(0, 1000);
    if (sent < 0) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), sent);
    }
}

void tst_TQMapWidget::fixIndex_data()
{
    QTest::addColumn<qlonglong>("position");
    QTest::addColumn<qlonglong>("duration");
    QTest::addColumn<int>("index"); // -1: no fix

    // Four fixes.
    QTest::newRow("start") << 0LL << 60000LL << 0;
    QTest::newRow("just before a quarter") << 14999LL << 60000LL << 0;
    QTest::newRow("a quarter") << 15000LL << 60000LL << 1;
    QTest::newRow("last") << 59999LL << 60000LL << 3;
    QTest::newRow("ratio 1") << 60000LL << 60000LL << -1;
    QTest::newRow("past the end") << 90000LL << 60000LL << -1;
    QTest::newRow("just before the start truncates to 0") << -1LL << 60000LL << 0;
    QTest::newRow("before the start") << -15001LL << 60000LL << -1;
    QTest::newRow("duration 0") << 500LL << 0LL << -1;
    QTest::newRow("position and duration 0") << 0LL << 0LL << -1;
    QTest::newRow("negative duration 0") << -500LL << 0LL << -1;
    QTest::newRow("beyond the int range") << std::numeric_limits<qlonglong>::max() << 1LL << -1;
}

void tst_TQMapWidget::fixIndex()
{
    QFETCH(qlonglong, position);
    QFETCH(qlonglong, duration);
    QFETCH(int, index);
    TQMapWidget widget;
    const auto item = mapfix::makeItem({{55.1, 37.2, 10}, {55.2, 37.3, 20}, {55.3, 37.4, 30}, {55.4, 37.5, 40}});
    widget.onUpdateMap(item.get());
    const double ratio = double(position) / double(duration);
    double *speed = widget.getGPSSpeed(ratio);
    if (index < 0) {
        QVERIFY(!speed);
    } else {
        QCOMPARE(speed, &item->track->fixes[index].speedKmh);
    }
    QSignalSpy spy(&widget, &TQMapWidget::updateSpeed);
    widget.positionChanged(position, duration);
    QCOMPARE(spy.count(), index < 0 ? 0 : 1);
}

void tst_TQMapWidget::locationUntouchedWithoutFix()
{
    TQMapWidget widget;
    double latitude = 1;
    double longitude = 2;
    double angle = 3;
    widget.getGPSLocation(&latitude, &longitude, &angle, 0.5); // no track yet
    QCOMPARE(latitude, 1.0);
    const auto item = mapfix::makeItem({{55.1, 37.2, 10, 7}, {55.2, 37.3, 20, 255}});
    widget.onUpdateMap(item.get());
    widget.getGPSLocation(&latitude, &longitude, &angle, 1.0);
    QCOMPARE(longitude, 2.0);
    widget.getGPSLocation(&latitude, &longitude, &angle, 0.5);
    QCOMPARE(latitude, 55.2);
    QCOMPARE(longitude, 37.3);
    QCOMPARE(angle, 255.0);
}

void tst_TQMapWidget::updateMapIsQueuedAndIgnoresItemsWithoutTrack()
{
    TQMapWidget widget;
    const auto item = mapfix::makeItem({{55.1, 37.2, 10}});
    emit widget.updateMap(item.get());
    QVERIFY2(!widget.getGPSSpeed(0), "the route is taken after the emitting slot has returned");
    QTRY_VERIFY(widget.getGPSSpeed(0));

    // Neither a null item nor an item without a track replaces the track.
    widget.onUpdateMap(nullptr);
    TQVideoItem bare(QStringLiteral("/nonexistent/bare.MP4"), nullptr);
    widget.onUpdateMap(&bare);
    QCOMPARE(widget.getGPSSpeed(0), &item->track->fixes[0].speedKmh);
}

void tst_TQMapWidget::readOutFollowsTheRecording()
{
    TQMapWidget widget;
    TQSpeedLabel readout;
    QLabel *number = wireReadout(widget, readout);
    QVERIFY2(number, "the read-out wired, with its number label");

    const auto silent = mapfix::makeItem({{55.1, 37.2, 57}}, false);
    widget.onUpdateMap(silent.get());
    QCOMPARE(number->text(), QStringLiteral("---"));

    const auto moving = mapfix::makeItem({{55.1, 37.2, 57.6}, {55.2, 37.3, 63}});
    widget.onUpdateMap(moving.get());
    QCOMPARE(number->text(), QString());
    widget.positionChanged(0, 2000);
    QCOMPARE(number->text(), QStringLiteral("57"));
    widget.positionChanged(1000, 2000);
    QCOMPARE(number->text(), QStringLiteral("63"));
    widget.positionChanged(2000, 2000); // no fix: the read-out keeps its text
    QCOMPARE(number->text(), QStringLiteral("63"));
}

void tst_TQMapWidget::speedHoldsOverSamplesWithoutAFix_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<QStringList>("shown"); // the read-out after each sample's tick
    QTest::addColumn<int>("sent"); // speeds sent over the whole track

    const int text = TQGpsTrack::SourceMp4Text;
    const int strd = TQGpsTrack::SourceAviStrd;
    const Sample gap {Sample::Gap};
    const Sample emptyVoid {Sample::EmptyVoid};
    const auto fix = [](double kmh) { return Sample {Sample::Fix, 0, kmh}; };
    const auto voidFix = [](double kmh) { return Sample {Sample::Void, 0, kmh}; };

    // The 0 km/h seen every other tick came from the empty samples.
    QTest::newRow("empty samples between the sentences")
        << text << Samples {fix(39.4), gap, fix(42.4), gap, fix(45.4), gap, fix(48.4)}
        << QStringList {"39", "39", "42", "42", "45", "45", "48"} << 4;
    QTest::newRow("track closed by an empty sample")
        << text << Samples {fix(60.4), fix(61.4), gap} << QStringList {"60", "61", "61"} << 2;
    QTest::newRow("void sentence with a position and speed")
        << text << Samples {fix(50.4), voidFix(30.4), fix(52.4)} << QStringList {"50", "50", "52"} << 2;
    QTest::newRow("empty void sentence") << text << Samples {fix(50.4), emptyVoid, fix(52.4)}
                                         << QStringList {"50", "50", "52"} << 2;
    QTest::newRow("valid sentence without a position")
        << text << Samples {fix(50.4), Sample {Sample::NoPosition, 0, 30.4}, fix(52.4)}
        << QStringList {"50", "50", "52"} << 2;
    QTest::newRow("drive that starts without a fix")
        << text << Samples {gap, emptyVoid, fix(20.4)} << QStringList {"", "", "20"} << 1;
    // A valid fix of 0 km/h is a car standing still, and says so.
    QTest::newRow("parked car") << text << Samples {fix(0), gap, fix(0), fix(12.4)} << QStringList {"0", "0", "0", "12"}
                                << 3;
    QTest::newRow("stopping") << text << Samples {fix(8.4), gap, fix(0), gap} << QStringList {"8", "8", "0", "0"} << 2;

    // The strd text's fixes count by their position alone: a void sentence
    // that names one is followed like a valid one.
    QTest::newRow("strd: void sentences with positions")
        << strd << Samples {voidFix(39.4), voidFix(42.4), voidFix(45.4), voidFix(48.4)}
        << QStringList {"39", "42", "45", "48"} << 4;
    QTest::newRow("strd: valid and void sentences alike")
        << strd << Samples {fix(50.4), voidFix(30.4), fix(52.4)} << QStringList {"50", "30", "52"} << 3;
    QTest::newRow("strd: empty void sentence")
        << strd << Samples {voidFix(50.4), emptyVoid, voidFix(52.4)} << QStringList {"50", "50", "52"} << 2;
    QTest::newRow("strd: parked car, void sentences")
        << strd << Samples {voidFix(0), voidFix(0), voidFix(12.4)} << QStringList {"0", "0", "12"} << 3;
}

void tst_TQMapWidget::speedHoldsOverSamplesWithoutAFix()
{
    QFETCH(int, source);
    QFETCH(Samples, samples);
    QFETCH(QStringList, shown);
    QFETCH(int, sent);
    TQMapWidget widget;
    TQSpeedLabel readout;
    QLabel *number = wireReadout(widget, readout);
    QVERIFY2(number, "the read-out wired, with its number label");

    const auto item = sourceItem(source, sampleTexts(samples, 55.7));
    QCOMPARE(item->track->count, int(samples.size()));
    QVERIFY(item->track->hasFix);
    widget.onUpdateMap(item.get());
    QSignalSpy spy(&widget, &TQMapWidget::updateSpeed);
    QStringList texts;
    for (int i = 0; i < int(samples.size()); ++i) {
        tickAtSample(widget, i, int(samples.size()));
        texts << number->text();
    }
    QCOMPARE(texts, shown);
    // Nothing is sent for a sample without a fix, not even the last speed.
    QCOMPARE(spy.count(), sent);
}

void tst_TQMapWidget::speedHoldsThroughAGapTrackMadeByFfmpeg()
{
    TQ_REQUIRE_TOOL("ffmpeg", "the recording with empty text samples is made by it");
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder for the recording");

    // Twelve sentences, each shown for the first half of its second: the
    // muxer fills the other halves with empty samples.
    QByteArray subtitles;
    QList<int> speeds;
    for (int i = 0; i < 12; ++i) {
        const int speed = 39 + 3 * i;
        subtitles += QByteArray::number(i + 1) + '\n' + srtTime(i * 1000).toLatin1() + " --> "
            + srtTime(i * 1000 + 500).toLatin1() + '\n'
            + fixture::rmcAt(55.7 + i * 1e-4, 37.6, speed + 0.4, 0, 12 * 3600 + i) + "\n\n";
        speeds << speed;
    }
    const QString srt = dir.filePath(QStringLiteral("gps.srt"));
    const QString mov = dir.filePath(QStringLiteral("gps.mov"));
    QVERIFY2(fixture::writeFile(srt, subtitles), "subtitle file written");
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(fixture::findTool(QStringLiteral("ffmpeg")),
                 {"-v", "error", "-nostdin", "-y", "-i", srt, "-c:s", "mov_text", "-tag:s", "text", "-f", "mov", mov});
    QVERIFY2(ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0,
             ffmpeg.readAll().constData());

    auto item = std::make_unique<TQVideoItem>(QStringLiteral("/nonexistent/map-fixture/20240101_120000.MP4"), nullptr);
    {
        const fixture::Stream stream(fixture::readFile(mov));
        item->track = new TQGpsTrack(stream.get(), TQGpsTrack::SourceMp4Text);
    }
    const int n = item->track->count;
    QVERIFY2(n > speeds.size(), qPrintable(QStringLiteral("%1 samples: the track has empty samples").arg(n)));

    TQMapWidget widget;
    TQSpeedLabel readout;
    QLabel *number = wireReadout(widget, readout);
    QVERIFY2(number, "the read-out wired, with its number label");
    widget.onUpdateMap(item.get());

    // Played through, the read-out steps from one sentence's speed to the
    // next and never shows anything in between.
    QList<int> steps;
    QStringList seen;
    for (int i = 0; i < n; ++i) {
        tickAtSample(widget, i, n);
        seen << number->text();
        const int shown = number->text().toInt();
        if (steps.isEmpty() || steps.last() != shown)
            steps << shown;
    }
    QVERIFY2(steps == speeds, qPrintable(seen.join(QLatin1Char(' '))));
}

void tst_TQMapWidget::mapMovesOnlyBeyond20Metres_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<bool>("moves");

    QTest::newRow("19.9 m") << 19.9 << false;
    QTest::newRow("20.1 m") << 20.1 << true;
    QTest::newRow("1 km") << 1000.0 << true;
}

void tst_TQMapWidget::mapMovesOnlyBeyond20Metres()
{
    QFETCH(double, metres);
    QFETCH(bool, moves);
    TQMapWidget widget;
    widget.createWebView();
    QVERIFY2(mapfix::waitLoaded(widget.webView()), "the map page loads");
    mapfix::recordMoves(widget.webView());

    // Far from wherever an earlier test left the process-wide last position.
    const double latitude = 60 + QRandomGenerator::global()->bounded(10.0);
    const auto item =
        mapfix::makeItem({{latitude, 30.0, 10, 7}, {latitude + metres / mapfix::kMetresPerDegree, 30.0, 10, 8}});
    widget.onUpdateMap(item.get());
    widget.positionChanged(0, 2000);
    QCOMPARE(mapfix::moveCount(widget.webView()), 1);
    widget.positionChanged(1000, 2000);
    QCOMPARE(mapfix::moveCount(widget.webView()), moves ? 2 : 1);
    const QVariantList last = mapfix::lastMove(widget.webView());
    QCOMPARE(last.value(2).toDouble(), moves ? 8.0 : 7.0);
    // The marker sits on the position the page was last given.
    const QVariantList marker =
        mapfix::evaluate(widget.webView(), QStringLiteral("myPlacemark.geometry.getCoordinates()")).toList();
    QCOMPARE(marker.value(0).toDouble(), last.value(0).toDouble());
}

void tst_TQMapWidget::tickWithoutFixLeavesTheMapAndMovesOnTheNextFix()
{
    TQMapWidget widget;
    widget.createWebView();
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    mapfix::recordMoves(widget.webView());
    const double latitude = 60 + QRandomGenerator::global()->bounded(10.0);
    const auto item = mapfix::makeItem({{latitude, 30.0}});
    widget.onUpdateMap(item.get());
    widget.positionChanged(0, 1000);
    QCOMPARE(mapfix::moveCount(widget.webView()), 1);
    // The end of the recording finds no fix: the last sent position becomes
    // (0, 0), which is outside the map's box, so nothing moves...
    widget.positionChanged(1000, 1000);
    QCOMPARE(mapfix::moveCount(widget.webView()), 1);
    // ...and the same fix again is more than 20 m from (0, 0).
    widget.positionChanged(0, 1000);
    QCOMPARE(mapfix::moveCount(widget.webView()), 2);
}

void tst_TQMapWidget::markerHoldsOverSamplesWithoutAFix_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<QList<int>>("moves"); // moves evaluated after each sample's tick
    QTest::addColumn<double>("markerMetres"); // where the last move put the marker

    const int text = TQGpsTrack::SourceMp4Text;
    const int strd = TQGpsTrack::SourceAviStrd;
    const auto fixAt = [](double metres) { return Sample {Sample::Fix, metres, 40}; };
    const auto voidAt = [](double metres) { return Sample {Sample::Void, metres, 40}; };
    QTest::newRow("void sentence 1 km away, then 10 m on")
        << text << Samples {fixAt(0), voidAt(1000), fixAt(10)} << QList<int> {1, 1, 1} << 0.0;
    QTest::newRow("empty sample, then 10 m on")
        << text << Samples {fixAt(0), Sample {Sample::Gap}, fixAt(10)} << QList<int> {1, 1, 1} << 0.0;
    QTest::newRow("empty void sentence, then 30 m on")
        << text << Samples {fixAt(0), Sample {Sample::EmptyVoid}, fixAt(30)} << QList<int> {1, 1, 2} << 30.0;
    QTest::newRow("valid sentence without a position, then 10 m on")
        << text << Samples {fixAt(0), Sample {Sample::NoPosition, 0, 40}, fixAt(10)} << QList<int> {1, 1, 1} << 0.0;
    QTest::newRow("strd: void sentences 30 m apart")
        << strd << Samples {voidAt(0), voidAt(30), voidAt(60)} << QList<int> {1, 2, 3} << 60.0;
    QTest::newRow("strd: empty void sentence, then 30 m on")
        << strd << Samples {voidAt(0), Sample {Sample::EmptyVoid}, voidAt(30)} << QList<int> {1, 1, 2} << 30.0;
}

void tst_TQMapWidget::markerHoldsOverSamplesWithoutAFix()
{
    QFETCH(int, source);
    QFETCH(Samples, samples);
    QFETCH(QList<int>, moves);
    QFETCH(double, markerMetres);
    TQMapWidget widget;
    widget.createWebView();
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    mapfix::recordMoves(widget.webView());
    // Far from wherever an earlier test left the process-wide last position.
    const double latitude = 60 + QRandomGenerator::global()->bounded(10.0);
    const auto item = sourceItem(source, sampleTexts(samples, latitude));
    QCOMPARE(item->track->count, int(samples.size()));
    widget.onUpdateMap(item.get());
    QList<int> counts;
    for (int i = 0; i < int(samples.size()); ++i) {
        tickAtSample(widget, i, int(samples.size()));
        counts << mapfix::moveCount(widget.webView());
    }
    QCOMPARE(counts, moves);
    const double expected = latitude + markerMetres / mapfix::kMetresPerDegree;
    const double marker = mapfix::lastMove(widget.webView()).value(0).toDouble();
    QVERIFY2(std::fabs(marker - expected) < 1e-5, qPrintable(QString::number(marker, 'f', 6)));
}

void tst_TQMapWidget::moveOutsideTheBoxEvaluatesNothing_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("moves");

    QTest::newRow("inside") << 55.75 << 37.62 << true;
    QTest::newRow("latitude 30") << 30.0 << 37.62 << false;
    QTest::newRow("latitude 90") << 90.0 << 37.62 << false;
    QTest::newRow("longitude -180") << 55.75 << -180.0 << false;
    QTest::newRow("longitude 180") << 55.75 << 180.0 << false;
    QTest::newRow("southern hemisphere") << -33.9 << 151.2 << false;
    QTest::newRow("not a number") << std::nan("") << 37.62 << false;
}

void tst_TQMapWidget::moveOutsideTheBoxEvaluatesNothing()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, moves);
    TQMapWidget widget;
    widget.onMapMoveTo(latitude, longitude, 0); // no view: nothing at all
    widget.createWebView();
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    mapfix::recordMoves(widget.webView());
    // Offline and hidden, the view is still moved.
    QVERIFY(!widget.isOnline());
    widget.onMapMoveTo(latitude, longitude, 90);
    QCOMPARE(mapfix::moveCount(widget.webView()), moves ? 1 : 0);
    if (moves) {
        QCOMPARE(mapfix::lastMove(widget.webView()),
                 (QVariantList {QVariant(latitude), QVariant(longitude), QVariant(90.0)}));
    }
}

void tst_TQMapWidget::routeOfATrackWithoutFixIsNotDrawn()
{
    TQMapWidget widget;
    widget.createWebView();
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    const auto item = mapfix::makeItem({{55.1, 37.2}, {55.2, 37.3}}, false);
    widget.onUpdateMap(item.get());
    QVERIFY(widget.webView()->isHidden());
    QCOMPARE(mapfix::evaluate(widget.webView(), QStringLiteral("routePath === null")).toBool(), true);
}

void tst_TQMapWidget::addressFromThePage()
{
    TQMapWidget widget;
    QSignalSpy names(&widget, &TQMapWidget::updatePositionName);
    widget.requestAddress(55.75, 37.62); // no view: no request
    widget.createWebView();
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    // The page has no processAddress of its own; this one answers at once.
    mapfix::evaluate(widget.webView(),
                     QStringLiteral("function processAddress(lat, lng) { myoperation.callback('Tverskaya ' + lat); }"));
    widget.requestAddress(55.75, 37.62);
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.first().first().toString(), QStringLiteral("Tverskaya 55.75"));
    const QList<QTimer *> timers = widget.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTimer *timer : timers)
        QVERIFY2(!(timer->isActive() && timer->isSingleShot()), "the answer stops the time-out");
}

void tst_TQMapWidget::addressTimesOut()
{
    TQMapWidget widget;
    widget.createWebView();
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    QSignalSpy names(&widget, &TQMapWidget::updatePositionName);
    QElapsedTimer clock;
    clock.start();
    widget.requestAddress(55.75, 37.62); // the page defines no processAddress
    QVERIFY(names.wait(15000));
    // The 5 s time-out answered, not an early empty answer. A coarse timer may
    // fire up to 5 % early and rounds its wake-up differently from this clock,
    // so the bound is well below 4750 ms.
    QVERIFY2(clock.elapsed() >= 4000, qPrintable(QStringLiteral("answered after %1 ms").arg(clock.elapsed())));
    QCOMPARE(names.first().first().toString(), QString());
    // A late answer is dropped.
    widget.callback(QStringLiteral("late"));
    QCOMPARE(names.count(), 1);
}

void tst_TQMapWidget::destroyedWhileThePageLoads()
{
    // A page still loading reports the end of its load while it is being
    // deleted: with a view replaced, and with the whole widget going.
    auto widget = std::make_unique<TQMapWidget>();
    widget->createWebView();
    widget->createWebView();
    QVERIFY(mapfix::waitLoaded(widget->webView()));
    widget->createWebView();
    widget.reset();
}

QTEST_MAIN(tst_TQMapWidget)
#include "tst_tq_map_widget.moc"
