#include "map/tq_web_page.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QUrl>
#include <QWebFrame>

namespace {

// Room for a few thousand tiles: several drives' worth of a city.
constexpr qint64 kCacheBytes = 100 * 1024 * 1024;

// The viewer's own name and version. The OpenStreetMap tile servers block
// clients that pass for a browser and ask each one to say who it is.
constexpr char kUserAgent[] = "ZK_Ostrel/" TOVAREK_VERSION " (dash-camera recording viewer)";

constexpr char kPublicTiles[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

} // namespace

TQWebPage::TQWebPage(QObject *parent)
    : QWebPage(parent)
{
    auto *cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(cacheFolder());
    cache->setMaximumCacheSize(kCacheBytes);
    networkAccessManager()->setCache(cache);

    // Set before any script of a newly loaded document runs; the page adds
    // its tile layer from it once it has loaded.
    connect(mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, [this] {
        const QJsonObject source {{QStringLiteral("url"), tileUrlTemplate()}};
        mainFrame()->evaluateJavaScript(QStringLiteral("var tqTileSource = ")
                                        + QString::fromUtf8(QJsonDocument(source).toJson(QJsonDocument::Compact))
                                        + QLatin1Char(';'));
    });
}

TQWebPage::~TQWebPage() = default;

QString TQWebPage::userAgent()
{
    return QString::fromLatin1(kUserAgent);
}

QString TQWebPage::tileUrlTemplate()
{
    const QString aimed = qEnvironmentVariable("TOVAREK_MAP_TILE_URL");
    return aimed.isEmpty() ? QString::fromLatin1(kPublicTiles) : aimed;
}

QString TQWebPage::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ZK_Ostrel/map");
}

QString TQWebPage::userAgentForUrl(const QUrl &) const
{
    return userAgent();
}
