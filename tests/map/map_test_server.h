#ifndef TESTS_MAP_MAP_TEST_SERVER_H
#define TESTS_MAP_MAP_TEST_SERVER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A local HTTP (or HTTPS) server on 127.0.0.1 standing in for the probe
// site and the tile server. Every request is recorded; paths ending in
// ".png" get a 256 x 256 tile that may be cached for a day, anything else a
// short page. In the silent mode it accepts connections and never answers.
class MapTestServer : public QTcpServer
{
    Q_OBJECT

public:
    enum Mode { Answer, Silent };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit MapTestServer(QObject *parent = nullptr);

    // Listens on a free port of 127.0.0.1.
    bool start();
    // Serves HTTPS with this certificate and key from now on.
    void setTls(const QSslCertificate &certificate, const QSslKey &key);
    void setMode(Mode m) { mode = m; }
    // The status the next answers carry (200 unless set).
    void setStatus(int code) { status = code; }

    QUrl url(const QString &path) const;
    QString tileTemplate() const;
    int tileRequests() const;

    QList<Request> requests;
    int connections = 0;
    int tlsFailures = 0;

signals:
    void requestSeen(const QByteArray &path);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void serve(QTcpSocket *socket);

    Mode mode = Answer;
    int status = 200;
    bool tls = false;
    QSslCertificate certificate;
    QSslKey key;
    QByteArray tile;
};

// A port on 127.0.0.1 that nobody listens on (connections are refused).
quint16 closedPort();

// A port on 127.0.0.1 that never completes a connection, like a host that
// drops every packet: it listens with a full queue and never accepts, so a
// new connection waits in its first step. Released by the destructor.
class SilentHost
{
public:
    SilentHost();
    ~SilentHost();
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;

    quint16 port() const { return listenPort; }

private:
    int listener = -1;
    QList<int> fillers;
    quint16 listenPort = 0;
};

// A self-signed certificate for 127.0.0.1 made with the openssl command
// into folder. False when openssl is missing or fails.
bool makeSelfSignedCertificate(const QString &folder, QSslCertificate *certificate, QSslKey *key);

#endif // TESTS_MAP_MAP_TEST_SERVER_H
