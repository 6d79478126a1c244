#ifndef MAP_TQ_MAP_WIDGET_H
#define MAP_TQ_MAP_WIDGET_H

#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TQGpsTrack;
struct TQGpsFix;
class TQSpeedLabel;
class TQVideoItem;
class TQWebView;

// The map panel: the playing recording's route on a web map that follows
// the car, or a fixed no-GPS picture.
//
// Every 10 s a probe fetches a public home page; while the network answers
// the widget holds a web view (built hidden at each change from offline to
// online) that shows the route of the recording given to updateMap. Each
// playback tick picks the fix at the same fraction of the track, sends its
// speed to the read-out (updateSpeed) and moves the map when the car has
// gone more than 20 m since the last move. A tick that lands on a fix
// without a position by its source's rule (TQGpsTrack::hasPosition: an
// empty sample, a void sentence of a text track or .DAT file, a sentence
// with no position) changes neither.
//
// GUI thread only. The widget keeps a plain pointer to the recording's
// track (recordings and their tracks live until the process ends) and to
// the speed read-out, which the main window owns.
class TQMapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TQMapWidget(QWidget *parent = nullptr);
    ~TQMapWidget() override;

    // Replaces the web view with a new, hidden one loading the map page.
    void createWebView();
    // Shows the view when online and show are both true, else the no-GPS
    // picture. The second argument has no effect.
    void setMapVisible(bool show, bool = false);
    // Haversine distance in metres (sphere of 6378137 m).
    static double distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2);
    // Asks the page for the place name at a position; updatePositionName
    // brings it, or "" after 5 s. The third argument has no effect.
    void requestAddress(double latitude, double longitude, bool = false);
    // Whether requestAddress can bring a name: the map is online and its
    // page offers the look-up. Otherwise asking only waits for the time-out.
    bool canNamePlaces() const;
    // The page's answer to requestAddress, called as myoperation.callback.
    Q_INVOKABLE void callback(QString address);

    // The script texts the widget evaluates in the page.
    static QString moveToLocationScript(double latitude, double longitude, double angle);
    // The route of a track: removes the previous route, adds the new one and
    // centres on its first point. Empty when no fix of the track qualifies.
    static QString routeScript(const TQGpsTrack *track);

    // Where the probe goes: a public home page over plain HTTP, or
    // TOVAREK_MAP_PROBE_URL (tests aim it at a local server).
    static QUrl probeUrl();

    TQWebView *webView() const { return view; }
    bool isOnline() const { return online; }

    TQSpeedLabel *speedReadout;

signals:
    void updateMap(TQVideoItem *item);
    void updatePositionName(QString name);
    void updateSpeed(int speed);

public slots:
    void onMapMoveTo(double latitude, double longitude, double angle);
    void onUpdateMap(TQVideoItem *item);
    void onUpdatePostionTimeout();
    void onNetworkReply(QNetworkReply *reply);
    void onCheckNetwork();
    void onLinkClickedSlot(QUrl url);
    void requestReceived(QNetworkReply *reply);
    double *getGPSSpeed(double ratio);
    void getGPSLocation(double *latitude, double *longitude, double *angle, double ratio);
    void positionChanged(qlonglong position, qlonglong duration);

private:
    void onPageLoaded(bool ok);
    const TQGpsFix *fixAt(double ratio) const;

    TQGpsTrack *track;
    QNetworkAccessManager *manager;
    // Monotonic: a wall clock set back must not hold the probes off.
    QElapsedTimer lastProbe;
    QTimer *probeTimer;
    QTimer *addressTimer;
    QLabel *noGpsLabel;
    bool online;
    bool addressTimedOut;
    TQWebView *view;
    // The current recording's route is meant to be on display: set when
    // onUpdateMap finds one, cleared by setMapVisible(false). A view built
    // while it is set draws the route as soon as its page has loaded.
    bool routeWanted;
};

#endif // MAP_TQ_MAP_WIDGET_H
