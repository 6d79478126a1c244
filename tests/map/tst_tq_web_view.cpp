#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "map/tq_map_widget.h"
#include "map/tq_web_page.h"
#include "map/tq_web_view.h"
#include "map_fixtures.h"
#include "map_test_server.h"
#include "support/required_tool.h"

namespace {

QtMessageHandler previousHandler = nullptr;
int certificateWarnings = 0;

void countCertificateWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("failed certificate verification")))
        ++certificateWarnings;
    previousHandler(type, context, message);
}

int loadedTiles(QWebView *view)
{
    return mapfix::evaluate(view, QStringLiteral("document.querySelectorAll('.leaflet-tile-loaded').length")).toInt();
}

int tileElements(QWebView *view)
{
    return mapfix::evaluate(view, QStringLiteral("document.querySelectorAll('.leaflet-tile').length")).toInt();
}

} // namespace

// The map page in its view: the globals and calls the widget relies on, the
// route drawn once, the tiles (added after the page has loaded, with the
// attribution, the viewer's user agent, cached on disk) and requests whose
// certificate does not verify. Tiles come from a local server.
class tst_TQWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pageResource();
    void pageContract();
    void moveToLocationBeforeAndAfterInit();
    void routeDrawnOnceAfterTwoEvaluations();
    void tilesAfterTheLoadWithAttributionAndUserAgent();
    void tilesComeFromTheDiskCache();
    void silentTileServerHoldsNothing();
    void untrustedCertificateFails();

private:
    // A shown view (tiles are only asked for a map with a size) aimed at
    // the tile server.
    std::unique_ptr<TQWebView> makeView(const MapTestServer &tiles);

    QTemporaryDir home;
};

void tst_TQWebView::initTestCase()
{
    QVERIFY2(home.isValid(), "a temporary folder for the map's cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
}

void tst_TQWebView::init()
{
    // Each test starts without cached tiles.
    QDir(home.path() + QStringLiteral("/cache")).removeRecursively();
}

std::unique_ptr<TQWebView> tst_TQWebView::makeView(const MapTestServer &tiles)
{
    qputenv("TOVAREK_MAP_TILE_URL", tiles.tileTemplate().toUtf8());
    auto view = std::make_unique<TQWebView>();
    view->resize(320, 334);
    view->show();
    view->load(QUrl(QStringLiteral("qrc:/html/yandex_zk.html")));
    return view;
}

void tst_TQWebView::pageResource()
{
    QFile page(QStringLiteral(":/html/yandex_zk.html"));
    QVERIFY2(page.open(QIODevice::ReadOnly), "the map page is in the resources");
    const QByteArray text = page.readAll();
    QVERIFY2(text.startsWith("\xEF\xBB\xBF"), "UTF-8 with a byte-order mark");
    const QRegularExpression titleThenId(QStringLiteral(
        "<title>ZK YANDEX MAP</title>\\s*<!-- [0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12} -->"));
    QVERIFY2(titleThenId.match(QString::fromUtf8(text)).hasMatch(), "the title, then the identifier comment");
    for (const char *name : {":/html/leaflet.js", ":/html/leaflet.css", ":/html/map_service.js"})
        QVERIFY2(QFile::exists(QString::fromLatin1(name)), name);
}

void tst_TQWebView::pageContract()
{
    MapTestServer tiles;
    QVERIFY(tiles.start());
    const auto view = makeView(tiles);
    QVERIFY2(mapfix::waitLoaded(view.get()), "the page loads and init runs");

    QCOMPARE(view->title(), QStringLiteral("ZK YANDEX MAP"));
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("routePath === null")).toBool(), true);
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myMap.getCenter()")), 55.76, 37.64));
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myPlacemark.geometry.getCoordinates()")), 55.76,
                         37.64));
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("myMap.leaflet.getZoom()")).toInt(), 16);
    // Only the zoom control, and the attribution the tiles ask for.
    QCOMPARE(
        mapfix::evaluate(view.get(), QStringLiteral("document.querySelectorAll('.leaflet-control').length")).toInt(),
        2);
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("document.querySelectorAll('.leaflet-control-zoom').length"))
                 .toInt(),
             1);
    // The car picture, from the resources, with its bottom centre on the
    // position.
    QTRY_COMPARE(
        mapfix::evaluate(view.get(), QStringLiteral("document.querySelector('.leaflet-marker-icon').naturalWidth"))
            .toInt(),
        32);
    QCOMPARE(
        mapfix::evaluate(view.get(), QStringLiteral("document.querySelector('.leaflet-marker-icon').src")).toString(),
        QStringLiteral("qrc:/icons/icon_map_position.png"));
    QCOMPARE(
        mapfix::evaluate(view.get(), QStringLiteral("document.querySelector('.leaflet-marker-icon').style.marginLeft"))
            .toString(),
        QStringLiteral("-16px"));
    QCOMPARE(
        mapfix::evaluate(view.get(), QStringLiteral("document.querySelector('.leaflet-marker-icon').style.marginTop"))
            .toString(),
        QStringLiteral("-32px"));
    // The map fills the page.
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("document.getElementById('map').offsetHeight")).toInt(),
             view->page()->viewportSize().height());
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("navigator.userAgent")).toString(), TQWebPage::userAgent());
    // The program's one version, the build's, as the about box shows it.
    QCOMPARE(TQWebPage::userAgent().section(QLatin1Char(' '), 0, 0), QStringLiteral("ZK_Ostrel/" TOVAREK_VERSION));
}

void tst_TQWebView::moveToLocationBeforeAndAfterInit()
{
    MapTestServer tiles;
    QVERIFY(tiles.start());
    const auto view = makeView(tiles);
    // Before the page has run init: no effect, no harm.
    mapfix::evaluate(view.get(), TQMapWidget::moveToLocationScript(56.5, 38.5, 90));
    QVERIFY(mapfix::waitLoaded(view.get()));
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myMap.getCenter()")), 55.76, 37.64));

    mapfix::evaluate(view.get(), TQMapWidget::moveToLocationScript(56.5, 38.5, 90));
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myMap.getCenter()")), 56.5, 38.5));
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myPlacemark.geometry.getCoordinates()")), 56.5,
                         38.5));
    // The angle does not turn the marker.
    QVERIFY(
        !mapfix::evaluate(view.get(), QStringLiteral("document.querySelector('.leaflet-marker-icon').style.cssText"))
             .toString()
             .contains(QLatin1String("rotate")));
}

void tst_TQWebView::routeDrawnOnceAfterTwoEvaluations()
{
    MapTestServer tiles;
    QVERIFY(tiles.start());
    const auto view = makeView(tiles);
    QVERIFY(mapfix::waitLoaded(view.get()));
    const auto first = mapfix::makeItem({{55.1, 37.2}, {55.2, 37.3}});
    const auto second = mapfix::makeItem(mapfix::drive(50));
    mapfix::evaluate(view.get(), TQMapWidget::routeScript(first->track));
    mapfix::evaluate(view.get(), TQMapWidget::routeScript(second->track));
    QCOMPARE(mapfix::routeLines(view.get()), 1);
    QCOMPARE(
        mapfix::evaluate(view.get(), QStringLiteral("document.querySelectorAll('.leaflet-overlay-pane path').length"))
            .toInt(),
        1);
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("routePath.geometry.getCoordinates().length")).toInt(), 50);
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("routePath.layer.options.color")).toString(),
             QStringLiteral("#FF0000"));
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("routePath.layer.options.weight")).toInt(), 4);
    QCOMPARE(mapfix::evaluate(view.get(), QStringLiteral("routePath.layer.options.opacity")).toDouble(), 0.7);
    // Centred on the route's start.
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myMap.getCenter()")), 55.7, 37.6));
}

void tst_TQWebView::tilesAfterTheLoadWithAttributionAndUserAgent()
{
    MapTestServer tiles;
    QVERIFY(tiles.start());
    const auto view = makeView(tiles);
    int tilesAtLoad = -1;
    connect(view.get(), &QWebView::loadFinished, this, [&] { tilesAtLoad = tileElements(view.get()); });
    QVERIFY(mapfix::waitLoaded(view.get()));
    QCOMPARE(tilesAtLoad, 0);
    QTRY_VERIFY_WITH_TIMEOUT(loadedTiles(view.get()) > 0, 20000);
    QVERIFY(tiles.tileRequests() > 0);
    for (const MapTestServer::Request &request : qAsConst(tiles.requests)) {
        QVERIFY2(request.path.startsWith("/tiles/16/"), request.path.constData());
        QCOMPARE(QString::fromLatin1(request.headers.value("user-agent")), TQWebPage::userAgent());
    }
    const QString attribution =
        mapfix::evaluate(view.get(),
                         QStringLiteral("document.querySelector('.leaflet-control-attribution').textContent"))
            .toString();
    QVERIFY2(attribution.contains(QString::fromUtf8("\u00A9 OpenStreetMap contributors")), qPrintable(attribution));
    QCOMPARE(mapfix::evaluate(view.get(),
                              QStringLiteral("document.querySelector('.leaflet-control-attribution a[href="
                                             "\"https://www.openstreetmap.org/copyright\"]') !== null"))
                 .toBool(),
             true);
}

void tst_TQWebView::tilesComeFromTheDiskCache()
{
    MapTestServer tiles;
    QVERIFY(tiles.start());
    int fetched = 0;
    {
        const auto view = makeView(tiles);
        QVERIFY(mapfix::waitLoaded(view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(loadedTiles(view.get()) > 0 && loadedTiles(view.get()) == tileElements(view.get()),
                                 20000);
        fetched = tiles.tileRequests();
        QVERIFY(fetched > 0);
    }
    const QString folder = TQWebPage::cacheFolder();
    QVERIFY2(folder.startsWith(home.path() + QStringLiteral("/cache/")), qPrintable(folder));
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(files.hasNext(), "tiles are kept in the user's cache folder");

    // A new view (as after the network came back) shows the same tiles
    // without asking the server again: they may be kept for a day.
    const auto again = makeView(tiles);
    QVERIFY(mapfix::waitLoaded(again.get()));
    QTRY_VERIFY_WITH_TIMEOUT(loadedTiles(again.get()) > 0 && loadedTiles(again.get()) == tileElements(again.get()),
                             20000);
    QCOMPARE(tiles.tileRequests(), fetched);
}

void tst_TQWebView::silentTileServerHoldsNothing()
{
    MapTestServer tiles;
    QVERIFY(tiles.start());
    tiles.setMode(MapTestServer::Silent);
    const auto view = makeView(tiles);
    QVERIFY2(mapfix::waitLoaded(view.get()), "the page loads while the tile server never answers");
    QTRY_VERIFY_WITH_TIMEOUT(tiles.connections > 0, 20000);
    // The window keeps working: timers fire and scripts run at once.
    QTimer timer;
    QSignalSpy tick(&timer, &QTimer::timeout);
    timer.start(10);
    QVERIFY(tick.wait(5000));
    mapfix::evaluate(view.get(), TQMapWidget::moveToLocationScript(56.5, 38.5, 0));
    QVERIFY(mapfix::near(mapfix::evaluate(view.get(), QStringLiteral("myMap.getCenter()")), 56.5, 38.5));
}

void tst_TQWebView::untrustedCertificateFails()
{
    QTemporaryDir keys;
    QVERIFY2(keys.isValid(), "a folder for the certificate");
    QSslCertificate certificate;
    QSslKey key;
    if (!makeSelfSignedCertificate(keys.path(), &certificate, &key)) {
        TQ_SKIP_OR_FAIL(QStringLiteral("openssl is missing or failed: no untrusted certificate to test with"));
    }
    MapTestServer tiles;
    tiles.setTls(certificate, key);
    QVERIFY(tiles.start());

    certificateWarnings = 0;
    previousHandler = qInstallMessageHandler(countCertificateWarnings);
    const auto view = makeView(tiles);
    QList<QNetworkReply::NetworkError> tileErrors;
    connect(view->page()->networkAccessManager(), &QNetworkAccessManager::finished, this,
            [&tileErrors](QNetworkReply *reply) {
                if (reply->url().path().startsWith(QLatin1String("/tiles/")))
                    tileErrors.append(reply->error());
            });
    QVERIFY(mapfix::waitLoaded(view.get()));
    // Every tile the map asks for fails, and says why.
    QTRY_VERIFY_WITH_TIMEOUT(tileElements(view.get()) > 1 && tileErrors.size() >= tileElements(view.get()), 20000);
    qInstallMessageHandler(previousHandler);
    for (QNetworkReply::NetworkError error : qAsConst(tileErrors))
        QCOMPARE(error, QNetworkReply::SslHandshakeFailedError);

    QVERIFY2(tiles.requests.isEmpty(), "no request gets past a certificate that does not verify");
    QCOMPARE(loadedTiles(view.get()), 0);
    QCOMPARE(certificateWarnings, 1);
}

QTEST_MAIN(tst_TQWebView)
#include "tst_tq_web_view.moc"
