#include "map/tq_web_view.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

#include "map/tq_web_page.h"

TQWebView::TQWebView(QWidget *parent)
    : QWebView(parent)
{
    setPage(new TQWebPage(this));
    connect(page()->networkAccessManager(), &QNetworkAccessManager::sslErrors, this, &TQWebView::handleSslErrors);
}

TQWebView::~TQWebView() = default;

void TQWebView::handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    // Not ignored: whoever could answer in the tile server's place could
    // otherwise feed the map anything. The request fails and the map lacks
    // those tiles; one line in the log per view is enough to tell why.
    if (sslErrorLogged)
        return;
    sslErrorLogged = true;
    qWarning("map: %s failed certificate verification (%s); the map goes without it",
             qPrintable(reply ? reply->url().host() : QString()),
             qPrintable(errors.isEmpty() ? QString() : errors.first().errorString()));
}
