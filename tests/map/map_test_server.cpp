#include "map_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

QByteArray drawTile()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xe8, 0xe0, 0xd0));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 2));
    painter.drawRect(1, 1, 253, 253);
    painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 6));
    painter.drawLine(0, 128, 256, 128);
    painter.drawLine(128, 0, 128, 256);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

MapTestServer::MapTestServer(QObject *parent)
    : QTcpServer(parent)
    , tile(drawTile())
{ }

bool MapTestServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

void MapTestServer::setTls(const QSslCertificate &c, const QSslKey &k)
{
    tls = true;
    certificate = c;
    key = k;
}

QUrl MapTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(serverPort())
                    .arg(path));
}

QString MapTestServer::tileTemplate() const
{
    // Written out: QUrl would encode the braces of the placeholders.
    return QStringLiteral("%1://127.0.0.1:%2/tiles/{z}/{x}/{y}.png")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(serverPort());
}

int MapTestServer::tileRequests() const
{
    int n = 0;
    for (const Request &request : requests) {
        if (request.path.endsWith(".png"))
            ++n;
    }
    return n;
}

void MapTestServer::incomingConnection(qintptr handle)
{
    ++connections;
    if (!tls) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(handle);
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            [this](const QList<QSslError> &) { ++tlsFailures; });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError
            || (!socket->isEncrypted() && error == QAbstractSocket::RemoteHostClosedError))
            ++tlsFailures;
    });
    serve(socket);
    socket->startServerEncryption();
}

void MapTestServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (mode == Silent)
        return; // holds the connection open and never answers
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
        for (;;) {
            const int end = pending.indexOf("\r\n\r\n");
            if (end < 0)
                break;
            const QList<QByteArray> lines = pending.left(end).split('\n');
            pending.remove(0, end + 4);
            Request request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            requests.append(request);
            emit requestSeen(request.path);
            if (mode == Silent)
                return;
            const bool isTile = request.path.endsWith(".png");
            const QByteArray body = status != 200 ? reason(status) : isTile ? tile : QByteArray("<html>ok</html>");
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
            head += isTile ? "Content-Type: image/png\r\nCache-Control: public, max-age=86400\r\n"
                           : "Content-Type: text/html\r\nCache-Control: no-cache\r\n";
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            head += "Connection: keep-alive\r\n\r\n";
            socket->write(head + body);
        }
        socket->setProperty("pending", pending);
    });
}

quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool makeSelfSignedCertificate(const QString &folder, QSslCertificate *certificate, QSslKey *key)
{
    const QString certPath = folder + QStringLiteral("/cert.pem");
    const QString keyPath = folder + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certPath, QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return false;
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *certificate = QSslCertificate(&certFile, QSsl::Pem);
    *key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    return !certificate->isNull() && !key->isNull();
}

SilentHost::SilentHost()
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A queue of one: filled by the connections below, after which the
    // kernel lets further attempts wait unanswered.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(listener, 0) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    for (int i = 0; i < 3; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (filler < 0)
            return;
        fillers.append(filler);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    listenPort = ntohs(address.sin_port);
}

SilentHost::~SilentHost()
{
    for (int filler : qAsConst(fillers))
        ::close(filler);
    if (listener >= 0)
        ::close(listener);
}
