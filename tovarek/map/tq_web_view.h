#ifndef MAP_TQ_WEB_VIEW_H
#define MAP_TQ_WEB_VIEW_H

#include <QList>
#include <QWebView>

class QNetworkReply;
class QSslError;

// The web view of the map panel, showing its page through a TQWebPage.
//
// A request whose certificate fails verification is left to fail: the map
// then lacks those tiles, and the first such failure of a view is logged.
// GUI thread only.
class TQWebView : public QWebView
{
    Q_OBJECT

public:
    explicit TQWebView(QWidget *parent = nullptr);
    ~TQWebView() override;

public slots:
    void handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    bool sslErrorLogged = false;
};

#endif // MAP_TQ_WEB_VIEW_H
