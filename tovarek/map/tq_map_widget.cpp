#include "map/tq_map_widget.h"

#include <cmath>

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include "formats/tq_gps_track.h"
#include "library/tq_video_item.h"
#include "map/tq_speed_label.h"
#include "map/tq_web_view.h"

namespace {

constexpr int kProbeIntervalMs = 10000;
// A probe within this time of the previous one is skipped.
constexpr qint64 kProbeGuardMs = 5000;
// A probe that has not finished by then counts as offline. Kept below the
// probe interval, so that a host that accepts and never answers turns the
// map offline before the next probe replaces the request.
constexpr int kProbeTimeoutMs = 5000;
constexpr int kAddressTimeoutMs = 5000;

// The view covers the top of the panel; the page is laid out for this size.
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 334;

// Route points closer than this to the previous kept point add nothing.
constexpr double kRouteStepMeters = 2.0;
// The map follows the car once it has moved further than this.
constexpr double kMoveMeters = 20.0;
// A speed at or above this is a receiver glitch, not a car.
constexpr double kSpeedLimitKmh = 500.0;

// The haversine constants the distances have always been computed with
// (the degree factor is rounded, not pi / 180).
constexpr double kDegreeToRadian = 0.0174533;
constexpr double kEarthRadiusMeters = 6378137.0;

// The position last sent to the map, for the whole process: another
// recording starts measuring from where the previous one left the map.
double lastSentLatitude = 0.0;
double lastSentLongitude = 0.0;

bool inMapBox(double latitude, double longitude)
{
    return latitude > 30 && latitude < 90 && longitude > -180 && longitude < 180;
}

QString coordinate(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

TQMapWidget::TQMapWidget(QWidget *parent)
    : QWidget(parent)
    , speedReadout(nullptr)
    , track(nullptr)
    , manager(new QNetworkAccessManager(this))
    , probeTimer(nullptr)
    , addressTimer(nullptr)
    , noGpsLabel(nullptr)
    , online(false)
    , addressTimedOut(false)
    , view(nullptr)
    , routeWanted(false)
{
    connect(manager, &QNetworkAccessManager::finished, this, &TQMapWidget::onNetworkReply);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    noGpsLabel = new QLabel(this);
    noGpsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    noGpsLabel->setPixmap(QPixmap(QStringLiteral(":/icons/map_off_en.png")));
    noGpsLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(noGpsLabel);
    noGpsLabel->setVisible(true);

    connect(this, &TQMapWidget::updateMap, this, &TQMapWidget::onUpdateMap, Qt::QueuedConnection);

    onCheckNetwork();

    probeTimer = new QTimer(this);
    probeTimer->setInterval(kProbeIntervalMs);
    connect(probeTimer, &QTimer::timeout, this, &TQMapWidget::onCheckNetwork);
    probeTimer->start();
}

TQMapWidget::~TQMapWidget()
{
    // A page still loading reports loadFinished(false) while it is being
    // destroyed, which would reach this widget when it is half gone.
    if (view)
        disconnect(view, nullptr, this, nullptr);
}

QUrl TQMapWidget::probeUrl()
{
    const QString aimed = qEnvironmentVariable("TOVAREK_MAP_PROBE_URL");
    if (!aimed.isEmpty())
        return QUrl(aimed);
    // Plain HTTP on purpose: the probe asks whether the network answers,
    // not whether certificates verify. A redirect answer counts as online.
    return QUrl(QStringLiteral("http://www.wikipedia.org/"));
}

void TQMapWidget::onCheckNetwork()
{
    if (lastProbe.isValid() && lastProbe.elapsed() < kProbeGuardMs)
        return;

    disconnect(manager, &QNetworkAccessManager::finished, this, &TQMapWidget::onNetworkReply);
    // Later, not at once: onCheckNetwork may run inside one of the manager's
    // own signals. Its request is cancelled with it and never reports here.
    manager->deleteLater();
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &TQMapWidget::onNetworkReply);

    lastProbe.start();

    QNetworkRequest request(probeUrl());
    request.setTransferTimeout(kProbeTimeoutMs);
    manager->get(request);
}

void TQMapWidget::onNetworkReply(QNetworkReply *reply)
{
    if (!reply) {
        online = false;
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        online = false;
        reply->deleteLater();
        return;
    }
    if (!online)
        createWebView();
    online = true;
    reply->deleteLater();
}

void TQMapWidget::createWebView()
{
    if (view) {
        disconnect(view, nullptr, this, nullptr);
        delete view;
    }
    view = new TQWebView(this);
    view->setFixedSize(kViewWidth, kViewHeight);
    view->move(0, 0);
    // A hidden view gets no resize event before it is shown; the page lays
    // the map out at its real size from the start, so that the route drawn
    // while it is hidden is in place when it shows.
    view->page()->setViewportSize(QSize(kViewWidth, kViewHeight));
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(view, &QWebView::linkClicked, this, &TQMapWidget::onLinkClickedSlot);
    connect(view, &QWebView::loadFinished, this, &TQMapWidget::onPageLoaded);

    QWebSettings *settings = QWebSettings::globalSettings();
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebSettings::AutoLoadImages, true);
    settings->setThirdPartyCookiePolicy(QWebSettings::AlwaysAllowThirdPartyCookies);

    view->load(QUrl(QStringLiteral("qrc:/html/yandex_zk.html")));
    view->hide();
}

void TQMapWidget::onPageLoaded(bool ok)
{
    // A view built while a recording with a route plays (the network came
    // back, or the first probe answered after the recording started) shows
    // that route at once instead of leaving the map away until the next
    // recording. Only the first load of a view counts.
    if (!ok || !view || sender() != view)
        return;
    disconnect(view, &QWebView::loadFinished, this, &TQMapWidget::onPageLoaded);
    if (!routeWanted || !online)
        return;
    const QString script = routeScript(track);
    if (script.isEmpty())
        return;
    setMapVisible(true);
    view->page()->mainFrame()->evaluateJavaScript(script);
    onMapMoveTo(lastSentLatitude, lastSentLongitude, 0);
}

void TQMapWidget::setMapVisible(bool show, bool)
{
    if (!show)
        routeWanted = false;
    const bool viewShown = view && online && show;
    if (view)
        view->setVisible(viewShown);
    noGpsLabel->setVisible(!viewShown);
}

void TQMapWidget::onUpdateMap(TQVideoItem *item)
{
    if (!item || !item->track)
        return;
    track = item->track;

    const int n = track->hasFix ? track->count : 0;
    if (speedReadout)
        speedReadout->setHasData(n != 0);

    const bool hasData = track->hasFix && track->fixes && track->count != 0;
    const QString script = hasData ? routeScript(track) : QString();
    routeWanted = !script.isEmpty();

    if (!view) {
        noGpsLabel->setVisible(true);
        return;
    }
    if (!hasData) {
        view->hide();
        noGpsLabel->setVisible(true);
        return;
    }
    if (!script.isEmpty() && online) {
        setMapVisible(true);
        view->page()->mainFrame()->evaluateJavaScript(script);
        return;
    }
    // Offline: the route stays wanted, so that the view the next successful
    // probe builds shows it.
    view->hide();
    noGpsLabel->setVisible(true);
}

QString TQMapWidget::routeScript(const TQGpsTrack *track)
{
    if (!track || !track->hasFix || !track->fixes || track->count <= 0)
        return QString();

    QString points;
    // About 24 characters a point.
    points.reserve(track->count * 24);
    double previousLatitude = -1;
    double previousLongitude = -1;
    double centreLatitude = 0;
    double centreLongitude = 0;
    bool kept = false;
    for (int i = 0; i < track->count; ++i) {
        const TQGpsFix &fix = track->fixes[i];
        if (!inMapBox(fix.latitude, fix.longitude))
            continue;
        if (!(distanceMeters(previousLatitude, previousLongitude, fix.latitude, fix.longitude) > kRouteStepMeters))
            continue;
        if (kept) {
            points += QLatin1Char(',');
        } else {
            centreLatitude = fix.latitude;
            centreLongitude = fix.longitude;
            kept = true;
        }
        points += QLatin1Char('[') + coordinate(fix.latitude) + QLatin1Char(',') + coordinate(fix.longitude)
            + QLatin1Char(']');
        previousLatitude = fix.latitude;
        previousLongitude = fix.longitude;
    }
    if (!kept)
        return QString();

    return QStringLiteral("if (routePath) {myMap.geoObjects.remove(routePath); delete routePath; routePath = null;}"
                          "routePath = new ymaps.Polyline([")
        + points
        + QStringLiteral("], {},{"
                         "strokeColor: \"#FF0000\","
                         "strokeWidth: 4,"
                         "strokeOpacity: 0.7"
                         "});"
                         "myMap.geoObjects.add(routePath);"
                         "moveToLocation(")
        + coordinate(centreLatitude) + QLatin1Char(',') + coordinate(centreLongitude) + QStringLiteral(",0);");
}

QString TQMapWidget::moveToLocationScript(double latitude, double longitude, double angle)
{
    return QStringLiteral("moveToLocation(") + coordinate(latitude) + QLatin1Char(',') + coordinate(longitude)
        + QLatin1Char(',') + QString::number(angle, 'f', 2) + QLatin1Char(')');
}

void TQMapWidget::onMapMoveTo(double latitude, double longitude, double angle)
{
    if (!view || !inMapBox(latitude, longitude))
        return;
    view->page()->mainFrame()->evaluateJavaScript(moveToLocationScript(latitude, longitude, angle));
}

const TQGpsFix *TQMapWidget::fixAt(double ratio) const
{
    if (!track || !track->hasFix || !track->fixes || track->count <= 0)
        return nullptr;
    // A duration of 0 makes the ratio infinite or not a number; converting
    // such a product (or one beyond the int range) to an index is undefined.
    const double index = std::trunc(ratio * track->count);
    if (!(index >= 0 && index < track->count))
        return nullptr;
    return &track->fixes[int(index)];
}

double *TQMapWidget::getGPSSpeed(double ratio)
{
    const TQGpsFix *fix = fixAt(ratio);
    // The track is never changed after it was loaded; the pointer is handed
    // out only to be read.
    return fix ? const_cast<double *>(&fix->speedKmh) : nullptr;
}

void TQMapWidget::getGPSLocation(double *latitude, double *longitude, double *angle, double ratio)
{
    const TQGpsFix *fix = fixAt(ratio);
    if (!fix)
        return;
    *latitude = fix->latitude;
    *longitude = fix->longitude;
    *angle = double(fix->course);
}

void TQMapWidget::positionChanged(qlonglong position, qlonglong duration)
{
    const double ratio = double(position) / double(duration);

    // A fix that carries no position by its source's rule (the empty
    // samples a muxer puts between timed sentences, a void text sentence, a
    // sentence without a position) holds zeros or a stale position, not a
    // car standing still: the read-out keeps the last speed and the marker
    // its place. The same rule decides that the track has a fix at all.
    const TQGpsFix *fix = fixAt(ratio);
    if (fix && !track->hasPosition(*fix))
        return;

    if (const double *speed = getGPSSpeed(ratio)) {
        if (*speed >= 0 && *speed < kSpeedLimitKmh)
            emit updateSpeed(int(*speed));
    }

    double latitude = 0;
    double longitude = 0;
    double angle = 0;
    getGPSLocation(&latitude, &longitude, &angle, ratio);
    if (distanceMeters(latitude, longitude, lastSentLatitude, lastSentLongitude) > kMoveMeters) {
        lastSentLatitude = latitude;
        lastSentLongitude = longitude;
        onMapMoveTo(latitude, longitude, angle);
    }
}

double TQMapWidget::distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double halfLatitude = std::sin((latitude2 - latitude1) * kDegreeToRadian / 2);
    const double halfLongitude = std::sin((longitude2 - longitude1) * kDegreeToRadian / 2);
    const double a = halfLatitude * halfLatitude
        + std::cos(latitude1 * kDegreeToRadian) * std::cos(latitude2 * kDegreeToRadian) * halfLongitude * halfLongitude;
    return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * kEarthRadiusMeters;
}

void TQMapWidget::requestAddress(double latitude, double longitude, bool)
{
    if (!view)
        return;
    addressTimedOut = false;
    if (addressTimer) {
        addressTimer->stop();
        addressTimer->deleteLater();
    }
    addressTimer = new QTimer(this);
    addressTimer->setSingleShot(true);
    addressTimer->setInterval(kAddressTimeoutMs);
    connect(addressTimer, &QTimer::timeout, this, &TQMapWidget::onUpdatePostionTimeout);
    addressTimer->start();

    QWebFrame *frame = view->page()->mainFrame();
    frame->addToJavaScriptWindowObject(QStringLiteral("myoperation"), this, QWebFrame::QtOwnership);
    frame->evaluateJavaScript(QStringLiteral("processAddress(") + coordinate(latitude) + QLatin1Char(',')
                              + coordinate(longitude) + QLatin1Char(')'));
}

bool TQMapWidget::canNamePlaces() const
{
    if (!online || !view)
        return false;
    return view->page()
        ->mainFrame()
        ->evaluateJavaScript(QStringLiteral("typeof processAddress === 'function'"))
        .toBool();
}

void TQMapWidget::callback(QString address)
{
    if (addressTimer) {
        addressTimer->stop();
        addressTimer->deleteLater();
        addressTimer = nullptr;
    }
    if (!addressTimedOut)
        emit updatePositionName(address);
}

void TQMapWidget::onUpdatePostionTimeout()
{
    addressTimedOut = true;
    if (addressTimer) {
        addressTimer->stop();
        // The timer is the sender of this very call.
        addressTimer->deleteLater();
        addressTimer = nullptr;
    }
    emit updatePositionName(QString());
}

void TQMapWidget::onLinkClickedSlot(QUrl url)
{
    QDesktopServices::openUrl(url);
}

void TQMapWidget::requestReceived(QNetworkReply *reply)
{
    if (reply)
        qDebug("%s", reply->readAll().constData());
}
