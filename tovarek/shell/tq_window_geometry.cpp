#include "shell/tq_window_geometry.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

QByteArray savedGeometry;

namespace {

constexpr quint32 kGeometryMagic = 0x1D9D0CB;
// Blob layouts: 1 and 2 as Qt 5 before 5.14 wrote them; 3 (what Qt 5.15
// writes) adds the window's client rectangle after the screen width.
constexpr quint16 kLastPlainMajorVersion = 2;
constexpr quint16 kClientRectMajorVersion = 3;

// The fields every version of saveGeometry's blob starts with.
struct GeometryHead {
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
};

// Reads the head from a stream set to the blob's version (Qt 4.3); a short
// blob leaves the stream's status bad.
GeometryHead readGeometryHead(QDataStream &in)
{
    GeometryHead head;
    in >> head.magic >> head.major >> head.minor >> head.frame >> head.normal;
    return head;
}

} // namespace

QByteArray normalizeGeometry(const QByteArray &geometry)
{
    if (geometry.size() < 4)
        return QByteArray();
    QDataStream in(geometry);
    in.setVersion(QDataStream::Qt_4_3);
    const GeometryHead head = readGeometryHead(in);
    if (head.magic != kGeometryMagic || head.major > kClientRectMajorVersion)
        return QByteArray();
    qint32 screen = 0;
    in >> screen;
    QRect client;
    if (head.major > kLastPlainMajorVersion) {
        // The client rectangle follows the flags and the screen width.
        quint8 maximized = 0;
        quint8 fullScreen = 0;
        qint32 screenWidth = 0;
        in >> maximized >> fullScreen >> screenWidth >> client;
    }
    // A blob cut off inside the fields read gives zero rectangles, which
    // restoreGeometry would apply as a window of no size.
    if (in.status() != QDataStream::Ok)
        return QByteArray();

    QByteArray result;
    QDataStream out(&result, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_3);
    out << head.magic << head.major << head.minor << head.frame << head.normal << screen << quint8(0) << quint8(0)
        << qint32(0);
    if (head.major > kLastPlainMajorVersion)
        out << client;
    return result;
}

bool restoreWindowGeometry(QWidget *window, const QByteArray &geometry)
{
    if (!window->restoreGeometry(geometry))
        return false;
    if (window->isMaximized() || window->isFullScreen())
        return true;
    QDataStream in(geometry);
    in.setVersion(QDataStream::Qt_4_3);
    const QRect normal = readGeometryHead(in).normal;
    if (in.status() != QDataStream::Ok || !normal.isValid())
        return true;
    // A window whose middle is on no screen, or whose top is above the
    // screen's, keeps Qt's placement, which brings it back into reach.
    const QScreen *screen = QGuiApplication::screenAt(normal.center());
    if (screen && normal.top() >= screen->availableGeometry().top() && window->geometry() != normal)
        window->setGeometry(normal);
    return true;
}
