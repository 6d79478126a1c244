// Route and position steps of the map widget in its web view (offscreen).
//
//   bench_map
//
// Route: from updateMap with a recording whose track holds one hour of
// fixes (3,600, one a second at about 50 km/h) to the page's word that the
// route line is on the map (the page calls back from geoObjects.add), and
// on to the view painted with it. Position: one positionChanged tick that
// moves the map (the car more than 20 m on), through the page's
// moveToLocation. Median of 20 runs each, after two warm-up runs.
// Peers, in the same page and the same command: the same points given to
// Leaflet as a plain polyline from a JSON array (no widget, no route script,
// no map service layer), and the moveToLocation text evaluated on its own.
// The probe answers from a local server; no tiles are fetched (their address
// is a closed local port), so the figures are the route's and the scripts'.

#include <cmath>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWebFrame>
#include <QWebPage>

#include "bench_util.h"
#include "map/tq_map_widget.h"
#include "map/tq_web_view.h"
#include "map_fixtures.h"
#include "map_test_server.h"

namespace {

using bench::median;
using bench::nowNs;
using bench::ratioText;
using bench::say;
using bench::timeText;

constexpr int kRuns = 20;
constexpr int kWarmUp = 2;
constexpr int kFixes = 3600;
constexpr double kRouteTargetMs = 150;
constexpr double kStepTargetMs = 5;

// What the page calls when a route line has been added.
class PageProbe : public QObject
{
    Q_OBJECT

public:
    int drawn = 0;
    Q_INVOKABLE void routeAdded() { ++drawn; }
};

// One hour at about 50 km/h (13.9 m a second), winding gently; shift moves
// the whole drive east, so that two drives differ everywhere.
std::vector<mapfix::Point> hourDrive(double shift)
{
    std::vector<mapfix::Point> points;
    points.reserve(kFixes);
    double latitude = 55.60;
    double longitude = 37.40 + shift;
    for (int i = 0; i < kFixes; ++i) {
        const double heading = std::sin(i / 300.0) * 1.2 + 0.4;
        latitude += 13.9 * std::cos(heading) / mapfix::kMetresPerDegree;
        longitude += 13.9 * std::sin(heading) / (mapfix::kMetresPerDegree * std::cos(latitude * 0.0174533));
        points.push_back({latitude, longitude, 50.0 + (i % 7), int(heading * 57.3) & 0xff});
    }
    return points;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const double end = nowNs() + timeoutMs * 1e6;
    while (!done()) {
        if (nowNs() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void paint(QWebView *view)
{
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    view->render(&painter);
}

QString peerScript(const TQGpsTrack *track)
{
    QString points;
    points.reserve(track->count * 24);
    for (int i = 0; i < track->count; ++i) {
        if (i)
            points += QLatin1Char(',');
        points += QLatin1Char('[') + QString::number(track->fixes[i].latitude, 'f', 6) + QLatin1Char(',')
            + QString::number(track->fixes[i].longitude, 'f', 6) + QLatin1Char(']');
    }
    return QStringLiteral("if (window.peerLine) { myMap.leaflet.removeLayer(peerLine); }"
                          "peerLine = L.polyline([")
        + points
        + QStringLiteral("], {color: '#FF0000', weight: 4, opacity: 0.7}).addTo(myMap.leaflet);"
                         "pageProbe.routeAdded();");
}

QString verdict(double ms, double target)
{
    return ms <= target ? QStringLiteral("met") : QStringLiteral("NOT MET");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    MapTestServer probeSite;
    if (!probeSite.start()) {
        say(QStringLiteral("error: no local server for the probe"));
        return 1;
    }
    qputenv("TOVAREK_MAP_PROBE_URL", probeSite.url(QStringLiteral("/")).toString().toUtf8());
    qputenv("TOVAREK_MAP_TILE_URL",
            QByteArray("http://127.0.0.1:") + QByteArray::number(closedPort()) + "/{z}/{x}/{y}.png");

    TQMapWidget map;
    map.resize(320, 334);
    map.show();
    if (!waitUntil([&] { return map.webView() != nullptr; }, 20000) || !mapfix::waitLoaded(map.webView())) {
        say(QStringLiteral("error: the map page did not come up"));
        return 1;
    }
    TQWebView *view = map.webView();
    QWebFrame *frame = view->page()->mainFrame();
    PageProbe probe;
    frame->addToJavaScriptWindowObject(QStringLiteral("pageProbe"), &probe);
    frame->evaluateJavaScript(
        QStringLiteral("(function () { var add = myMap.geoObjects.add;"
                       "myMap.geoObjects.add = function (object) { var r = add.call(this, object);"
                       "if (object === routePath) { pageProbe.routeAdded(); } return r; }; })();"));

    const auto first = mapfix::makeItem(hourDrive(0));
    const auto second = mapfix::makeItem(hourDrive(0.05));
    const QString firstRoute = TQMapWidget::routeScript(first->track);
    say(QStringLiteral("info: route of %1 fixes, %2 kept, script %3 characters; view %4 x %5, offscreen")
            .arg(kFixes)
            .arg(firstRoute.count(QLatin1Char('[')) - 1)
            .arg(firstRoute.size())
            .arg(view->width())
            .arg(view->height()));

    std::vector<double> oursDrawn, oursPainted, peerDrawn, peerPainted;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        const TQVideoItem *item = (run % 2) ? second.get() : first.get();
        // Ours: the queued updateMap, the route script, the page's map
        // service, Leaflet.
        frame->evaluateJavaScript(QStringLiteral("if (window.peerLine) { myMap.leaflet.removeLayer(peerLine); "
                                                 "peerLine = null; }"));
        paint(view);
        int before = probe.drawn;
        double start = nowNs();
        emit map.updateMap(const_cast<TQVideoItem *>(item));
        if (!waitUntil([&] { return probe.drawn > before; }, 10000)) {
            say(QStringLiteral("error: the page never told the route was drawn"));
            return 1;
        }
        const double drawn = nowNs();
        paint(view);
        const double painted = nowNs();
        if (run >= kWarmUp) {
            oursDrawn.push_back(drawn - start);
            oursPainted.push_back(painted - start);
        }

        // Peer: the same points straight into Leaflet.
        frame->evaluateJavaScript(
            QStringLiteral("if (routePath) { myMap.geoObjects.remove(routePath); routePath = null; }"));
        paint(view);
        before = probe.drawn;
        start = nowNs();
        frame->evaluateJavaScript(peerScript(item->track));
        const double peerDone = nowNs();
        paint(view);
        const double peerShown = nowNs();
        if (probe.drawn == before) {
            say(QStringLiteral("error: the peer line was not drawn"));
            return 1;
        }
        if (run >= kWarmUp) {
            peerDrawn.push_back(peerDone - start);
            peerPainted.push_back(peerShown - start);
        }
    }

    // Position steps: every tick two fixes (about 28 m) on, so each one
    // moves the map.
    map.onUpdateMap(first.get());
    std::vector<double> oursStep, peerStep, oursStill;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        const qlonglong position = 2 * run + 1;
        double start = nowNs();
        map.positionChanged(position, kFixes);
        const double stepped = nowNs() - start;

        const TQGpsFix &fix = first->track->fixes[position + 600];
        const QString text = TQMapWidget::moveToLocationScript(fix.latitude, fix.longitude, fix.course);
        start = nowNs();
        frame->evaluateJavaScript(text);
        const double peer = nowNs() - start;

        // A tick that finds the car where it was: no script at all.
        start = nowNs();
        map.positionChanged(position, kFixes);
        const double still = nowNs() - start;
        if (run >= kWarmUp) {
            oursStep.push_back(stepped);
            peerStep.push_back(peer);
            oursStill.push_back(still);
        }
    }

    const double drawnMs = median(oursDrawn) / 1e6;
    const double stepMs = median(oursStep) / 1e6;
    say(QStringLiteral("route drawn: ours %1, Leaflet polyline from a JSON array %2, ours/peer %3 "
                       "(target <= %4 ms) %5")
            .arg(timeText(median(oursDrawn)), timeText(median(peerDrawn)),
                 ratioText(median(oursDrawn) / median(peerDrawn)))
            .arg(kRouteTargetMs)
            .arg(verdict(drawnMs, kRouteTargetMs)));
    say(QStringLiteral("route painted: ours %1, peer %2, ours/peer %3 (updateMap to the view rendered with the route)")
            .arg(timeText(median(oursPainted)), timeText(median(peerPainted)),
                 ratioText(median(oursPainted) / median(peerPainted))));
    say(QStringLiteral("position step: ours %1, moveToLocation evaluated alone %2, ours/peer %3 (target <= %4 ms) %5")
            .arg(timeText(median(oursStep)), timeText(median(peerStep)), ratioText(median(oursStep) / median(peerStep)))
            .arg(kStepTargetMs)
            .arg(verdict(stepMs, kStepTargetMs)));
    say(QStringLiteral("position tick without a move: ours %1").arg(timeText(median(oursStill))));
    return 0;
}

#include "bench_map.moc"
