#ifndef MAP_TQ_WEB_PAGE_H
#define MAP_TQ_WEB_PAGE_H

#include <QString>
#include <QWebPage>

class QUrl;

// The page behind the map view. Every request it makes names the viewer
// (the public tile servers refuse clients that pass for a browser), goes
// through a disk cache in the user's cache folder (tiles are kept as their
// HTTP headers allow), and before any script of the page runs the page
// learns where its tiles come from (`tqTileSource`).
//
// GUI thread only. The network access manager and its cache belong to the
// page and go with it.
class TQWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit TQWebPage(QObject *parent);
    ~TQWebPage() override;

    // "ZK_Ostrel/<version>" and a short description; the same for every URL.
    static QString userAgent();
    // The tile address template ({z}/{x}/{y}); TOVAREK_MAP_TILE_URL replaces
    // the public OpenStreetMap server (tests aim it at a local server).
    static QString tileUrlTemplate();
    // Where the page keeps its cache: <XDG_CACHE_HOME>/ZK_Ostrel/map.
    static QString cacheFolder();

protected:
    QString userAgentForUrl(const QUrl &url) const override;
};

#endif // MAP_TQ_WEB_PAGE_H
