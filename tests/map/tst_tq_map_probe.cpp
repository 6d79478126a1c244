#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "fake_clock.h"
#include "map/tq_map_widget.h"
#include "map/tq_web_view.h"
#include "map_fixtures.h"
#include "map_test_server.h"

namespace {

void aimProbe(const QUrl &url)
{
    qputenv("TOVAREK_MAP_PROBE_URL", url.toString().toUtf8());
}

QUrl closedUrl()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
}

// The manager of the latest probe: each probe replaces it.
QNetworkAccessManager *probeManager(TQMapWidget &widget)
{
    const auto managers = widget.findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    return managers.isEmpty() ? nullptr : managers.last();
}

QLabel *noGpsLabel(TQMapWidget &widget)
{
    return widget.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// Past the 5 s between probes, without waiting for it.
void nextProbe(TQMapWidget &widget)
{
    fakeclock::shiftMonotonicClock(5100);
    widget.onCheckNetwork();
}

bool routeShown(TQMapWidget &widget)
{
    return widget.webView() && !widget.webView()->isHidden() && noGpsLabel(widget)->isHidden()
        && mapfix::evaluate(widget.webView(), QStringLiteral("typeof myMap === 'object' && routePath !== null"))
               .toBool();
}

} // namespace

// The network probe and what the map shows as the network comes and goes.
// The probe is aimed at local servers; the process's clocks are shifted by
// the test where the 5 s between probes matters.
class tst_TQMapProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void onlineBuildsAHiddenView();
    void offline_data();
    void offline();
    void probesKeepGoingWhenTheWallClockIsSetBack();
    void viewShownOnlyAfterARoute();
    void recordingLoadedBeforeTheFirstAnswer();
    void mapComesBackDuringARecording();
    void mapStaysAwayAfterThePlayerHidItAndTheNetworkCameBack();

private:
    QTemporaryDir home;
    MapTestServer server;
};

void tst_TQMapProbe::initTestCase()
{
    QVERIFY2(home.isValid(), "a temporary folder for the map's cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    QVERIFY(server.start());
    qputenv("TOVAREK_MAP_TILE_URL", closedUrl().toString().toUtf8() + "{z}/{x}/{y}.png");
}

void tst_TQMapProbe::init()
{
    server.setMode(MapTestServer::Answer);
    server.setStatus(200);
    server.requests.clear();
    aimProbe(server.url(QStringLiteral("/")));
}

void tst_TQMapProbe::onlineBuildsAHiddenView()
{
    TQMapWidget widget;
    QVERIFY(!widget.isOnline());
    QVERIFY(!widget.webView());
    QTRY_VERIFY(widget.isOnline());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().method, QByteArray("GET"));
    QVERIFY(widget.webView());
    QVERIFY(widget.webView()->isHidden());
    QVERIFY(!noGpsLabel(widget)->isHidden());
    QCOMPARE(widget.webView()->size(), QSize(320, 334));
}

void tst_TQMapProbe::offline_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("refused port") << "refused";
    QTest::newRow("silent port") << "silent";
    QTest::newRow("silent host") << "host";
    QTest::newRow("server error") << "status";
}

void tst_TQMapProbe::offline()
{
    QFETCH(QString, how);
    TQMapWidget widget;
    QTRY_VERIFY(widget.isOnline());
    TQWebView *view = widget.webView();

    SilentHost host;
    QVERIFY2(host.port() != 0, "a local port that never completes a connection");
    if (how == QLatin1String("refused"))
        aimProbe(closedUrl());
    else if (how == QLatin1String("host"))
        aimProbe(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(host.port())));
    else if (how == QLatin1String("silent"))
        server.setMode(MapTestServer::Silent);
    else
        server.setStatus(500);
    nextProbe(widget);
    // A host that never connects or never answers is given up by the
    // probe's own time-out: without it the next probe would drop the
    // request unanswered, and the map would stay online for ever.
    QTRY_VERIFY_WITH_TIMEOUT(!widget.isOnline(), 30000);
    // Going offline keeps the view; only coming back replaces it.
    QCOMPARE(widget.webView(), view);
}

void tst_TQMapProbe::probesKeepGoingWhenTheWallClockIsSetBack()
{
    fakeclock::reset();
    TQMapWidget widget;
    QTRY_COMPARE(server.requests.size(), 1);

    // Within 5 s of the last probe: skipped, the manager stays.
    QNetworkAccessManager *manager = probeManager(widget);
    widget.onCheckNetwork();
    QCOMPARE(probeManager(widget), manager);
    // The wall clock jumping forward does not cut the wait short.
    fakeclock::shiftWallClock(3600 * 1000);
    widget.onCheckNetwork();
    QCOMPARE(probeManager(widget), manager);

    // The date set back by two hours: 5 s later the next probe runs all the
    // same (with the wall clock it would wait two hours).
    fakeclock::shiftWallClock(-2 * 3600 * 1000);
    nextProbe(widget);
    QVERIFY(probeManager(widget) != manager);
    QTRY_COMPARE(server.requests.size(), 2);
    fakeclock::reset();
}

void tst_TQMapProbe::viewShownOnlyAfterARoute()
{
    TQMapWidget widget;
    QTRY_VERIFY(widget.isOnline());
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    QVERIFY(widget.webView()->isHidden());

    const auto route = mapfix::makeItem(mapfix::drive(20));
    widget.onUpdateMap(route.get());
    QVERIFY(routeShown(widget));

    // A recording without GPS data hides the map again.
    const auto silent = mapfix::makeItem(mapfix::drive(20), false);
    widget.onUpdateMap(silent.get());
    QVERIFY(widget.webView()->isHidden());
    QVERIFY(!noGpsLabel(widget)->isHidden());

    // As the main window does when the player is disabled.
    widget.onUpdateMap(route.get());
    QVERIFY(routeShown(widget));
    widget.setMapVisible(false);
    QVERIFY(widget.webView()->isHidden());
    QVERIFY(!noGpsLabel(widget)->isHidden());
}

void tst_TQMapProbe::recordingLoadedBeforeTheFirstAnswer()
{
    server.setMode(MapTestServer::Silent);
    TQMapWidget widget;
    const auto route = mapfix::makeItem(mapfix::drive(20));
    widget.onUpdateMap(route.get());
    QVERIFY(!widget.webView());
    QVERIFY(!noGpsLabel(widget)->isHidden());

    // The network answers while the recording plays: its route shows as
    // soon as the new view's page has loaded.
    server.setMode(MapTestServer::Answer);
    nextProbe(widget);
    QTRY_VERIFY(widget.isOnline());
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    QTRY_VERIFY(routeShown(widget));
    QCOMPARE(mapfix::routeLines(widget.webView()), 1);
}

void tst_TQMapProbe::mapComesBackDuringARecording()
{
    TQMapWidget widget;
    QTRY_VERIFY(widget.isOnline());
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    const auto route = mapfix::makeItem(mapfix::drive(100));
    widget.onUpdateMap(route.get());
    widget.positionChanged(50, 100); // the car half way
    QVERIFY(routeShown(widget));
    TQWebView *first = widget.webView();

    aimProbe(closedUrl());
    nextProbe(widget);
    QTRY_VERIFY(!widget.isOnline());
    // The shown view stays until something hides it.
    QVERIFY(!first->isHidden());

    aimProbe(server.url(QStringLiteral("/")));
    nextProbe(widget);
    QTRY_VERIFY(widget.isOnline());
    QVERIFY(widget.webView() != first);
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    QTRY_VERIFY(routeShown(widget));
    QCOMPARE(mapfix::routeLines(widget.webView()), 1);
    // The marker is back where the car is, not at the route's start.
    const mapfix::Point car = mapfix::drive(100)[50];
    QVERIFY(mapfix::near(mapfix::evaluate(widget.webView(), QStringLiteral("myPlacemark.geometry.getCoordinates()")),
                         car.latitude, car.longitude));
}

void tst_TQMapProbe::mapStaysAwayAfterThePlayerHidItAndTheNetworkCameBack()
{
    TQMapWidget widget;
    QTRY_VERIFY(widget.isOnline());
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    const auto route = mapfix::makeItem(mapfix::drive(20));
    widget.onUpdateMap(route.get());
    QVERIFY(routeShown(widget));
    widget.setMapVisible(false); // the list has played to its end

    aimProbe(closedUrl());
    nextProbe(widget);
    QTRY_VERIFY(!widget.isOnline());
    aimProbe(server.url(QStringLiteral("/")));
    nextProbe(widget);
    QTRY_VERIFY(widget.isOnline());
    QVERIFY(mapfix::waitLoaded(widget.webView()));
    QCoreApplication::processEvents();
    QVERIFY(widget.webView()->isHidden());
    QVERIFY(!noGpsLabel(widget)->isHidden());
}

QTEST_MAIN(tst_TQMapProbe)
#include "tst_tq_map_probe.moc"
