#ifndef TESTS_MAP_MAP_FIXTURES_H
#define TESTS_MAP_MAP_FIXTURES_H

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QVariant>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include "formats/tq_gps_track.h"
#include "library/tq_video_item.h"

namespace mapfix {

struct Point {
    double latitude;
    double longitude;
    double speedKmh = 0;
    int course = 0;
};

// Metres per degree of latitude on the widget's sphere (radius times its
// degree factor).
constexpr double kMetresPerDegree = 6378137.0 * 0.0174533;

// A recording item (no file behind it) holding a track of these fixes.
inline std::unique_ptr<TQVideoItem> makeItem(const std::vector<Point> &points, bool hasFix = true)
{
    auto item = std::make_unique<TQVideoItem>(QStringLiteral("/nonexistent/map-fixture/20240101_120000.MP4"), nullptr);
    auto *track = new TQGpsTrack(nullptr, TQGpsTrack::SourceMp4Text);
    track->count = int(points.size());
    track->fixes = points.empty() ? nullptr : new TQGpsFix[points.size()]();
    for (size_t i = 0; i < points.size(); ++i) {
        track->fixes[i].latitude = points[i].latitude;
        track->fixes[i].longitude = points[i].longitude;
        track->fixes[i].speedKmh = points[i].speedKmh;
        track->fixes[i].course = uint8_t(points[i].course);
        track->fixes[i].valid = 1;
    }
    track->hasFix = hasFix;
    item->track = track;
    return item;
}

// A recording item whose track is filled from these text samples the way
// the MP4 text-track source fills one: one fix per sample, an empty sample
// or a void sentence included.
inline std::unique_ptr<TQVideoItem> makeSampleItem(const QList<QByteArray> &texts)
{
    auto item = std::make_unique<TQVideoItem>(QStringLiteral("/nonexistent/map-fixture/20240101_120000.MP4"), nullptr);
    auto *track = new TQGpsTrack(nullptr, TQGpsTrack::SourceMp4Text);
    std::vector<unsigned char *> samples;
    for (const QByteArray &text : texts) {
        auto *sample = new unsigned char[size_t(text.size()) + 1];
        std::memcpy(sample, text.constData(), size_t(text.size()) + 1);
        samples.push_back(sample);
    }
    // Takes and frees the samples.
    track->loadSamples(&samples);
    item->track = track;
    return item;
}

// A recording item whose track is filled from these sentences the way an
// AVI's strd source fills one: the camera's model line, then one sentence a
// line.
inline std::unique_ptr<TQVideoItem> makeStrdItem(const QList<QByteArray> &sentences)
{
    auto item = std::make_unique<TQVideoItem>(QStringLiteral("/nonexistent/map-fixture/20240101_120000.AVI"), nullptr);
    auto *track = new TQGpsTrack(nullptr, TQGpsTrack::SourceAviStrd);
    QByteArray text = "DORNAVELT 2CH";
    for (const QByteArray &sentence : sentences)
        text += "\r\n" + sentence;
    // The chunk copy the AVI reader hands over: "strd", the little-endian
    // payload size, the payload and a NUL.
    QByteArray chunk = "strd";
    for (int shift = 0; shift < 32; shift += 8)
        chunk += char((text.size() >> shift) & 0xFF);
    chunk += text + '\0';
    track->loadFromStrd(reinterpret_cast<const unsigned char *>(chunk.constData()), text.size());
    item->track = track;
    return item;
}

// A drive of n fixes heading north from (55.7, 37.6), step metres apart.
inline std::vector<Point> drive(int n, double stepMetres = 10)
{
    std::vector<Point> points;
    for (int i = 0; i < n; ++i)
        points.push_back({55.7 + i * stepMetres / kMetresPerDegree, 37.6, 40.0 + i % 30, i % 256});
    return points;
}

inline QVariant evaluate(QWebView *view, const QString &script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

// Waits for a view's page to finish loading; true when it loaded.
inline bool waitLoaded(QWebView *view, int timeoutMs = 20000)
{
    if (evaluate(view, QStringLiteral("typeof myMap === 'object' && document.readyState === 'complete'")).toBool())
        return true;
    QSignalSpy loaded(view, &QWebView::loadFinished);
    return loaded.wait(timeoutMs) && loaded.first().first().toBool();
}

// Wraps the page's moveToLocation so that each call's arguments are kept
// in tqMoves, in order.
inline void recordMoves(QWebView *view)
{
    evaluate(view,
             QStringLiteral("var tqMoves = []; var tqMove = moveToLocation;"
                            "moveToLocation = function (a, b, c) { tqMoves.push([a, b, c]); tqMove(a, b, c); };"));
}

inline int moveCount(QWebView *view)
{
    return evaluate(view, QStringLiteral("tqMoves.length")).toInt();
}

inline QVariantList lastMove(QWebView *view)
{
    return evaluate(view, QStringLiteral("tqMoves[tqMoves.length - 1]")).toList();
}

// Whether a [lat, lng] pair from the page is within 2 m of the
// expected one: Leaflet gives the centre back through its pixel grid
// (a pixel is 2.4 m at zoom 16).
inline bool near(const QVariant &pair, double latitude, double longitude)
{
    const QVariantList list = pair.toList();
    return list.size() == 2 && std::fabs(list[0].toDouble() - latitude) < 2e-5
        && std::fabs(list[1].toDouble() - longitude) < 2e-5;
}

// Route lines drawn on the page's map.
inline int routeLines(QWebView *view)
{
    return evaluate(view,
                    QStringLiteral("(function () { var n = 0; myMap.leaflet.eachLayer(function (layer) {"
                                   "if (layer instanceof L.Polyline) ++n; }); return n; })()"))
        .toInt();
}

} // namespace mapfix

#endif // TESTS_MAP_MAP_FIXTURES_H
