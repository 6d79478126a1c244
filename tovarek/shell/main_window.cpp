#include "shell/main_window.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QRect>
#include <QSettings>
#include <QShowEvent>

#include "platform/tq_settings_store.h"

QByteArray savedGeometry;

namespace {

constexpr quint32 kGeometryMagic = 0x1D9D0CB;
// Blob layouts: 1 and 2 as Qt 5 before 5.14 wrote them; 3 (what Qt 5.15
// writes) adds the window's client rectangle after the screen width.
constexpr quint16 kLastPlainMajorVersion = 2;
constexpr quint16 kClientRectMajorVersion = 3;

} // namespace

QByteArray normalizeGeometry(const QByteArray &geometry)
{
    if (geometry.size() < 4)
        return QByteArray();
    QDataStream in(geometry);
    in.setVersion(QDataStream::Qt_4_3);
    quint32 magic = 0;
    in >> magic;
    if (magic != kGeometryMagic)
        return QByteArray();
    quint16 major = 0;
    quint16 minor = 0;
    in >> major >> minor;
    if (major > kClientRectMajorVersion)
        return QByteArray();
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    in >> frame >> normal >> screen;
    QRect client;
    if (major > kLastPlainMajorVersion) {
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
    out << magic << major << minor << frame << normal << screen << quint8(0) << quint8(0) << qint32(0);
    if (major > kLastPlainMajorVersion)
        out << client;
    return result;
}

MainWindow::MainWindow(QWidget *parent)
    : TQMainWindowBase(parent)
{
    setMinimumSize(1088, 758);
    restoreWindowSettings();
    initUi();
    connect(this, &MainWindow::windowLoaded, this, &MainWindow::onWindowLoaded,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    setAcceptDrops(true);
}

void MainWindow::restoreWindowSettings()
{
    const auto settings = platform::openSettings();
    if (settings->contains(QStringLiteral("geometry"))) {
        restoreGeometry(normalizeGeometry(settings->value(QStringLiteral("geometry")).toByteArray()));
        restoreState(settings->value(QStringLiteral("windowState")).toByteArray(), 0);
    } else {
        // The minimum size raises this to 1088 x 758.
        resize(800, 600);
    }
}

void MainWindow::initUi()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
}

bool MainWindow::isFullScreenMode() const
{
    return rightColumn && rightColumn->isHidden();
}

void MainWindow::onWindowLoaded()
{
    if (!firstShow)
        return;
    firstShow = false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const auto settings = platform::openSettings();
    const QByteArray geometry = isMaximized() || isFullScreenMode() ? savedGeometry : saveGeometry();
    settings->setValue(QStringLiteral("geometry"), normalizeGeometry(geometry));
    settings->setValue(QStringLiteral("windowState"), saveState(0));
    TQMainWindowBase::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    TQMainWindowBase::showEvent(event);
    emit windowLoaded();
}
