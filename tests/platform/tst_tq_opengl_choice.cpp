#include <cstdio>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QtTest>

#include "platform/tq_opengl_choice.h"

// The choice has to be made before the application object exists, so each
// case runs in a process of its own: this program started with
// "--child software|hardware", which makes the choice, opens the X display,
// makes a context current and prints "renderer|es" (es 1 for OpenGL ES).

namespace {

int makeContext(bool software)
{
    platform::chooseOpenGL(software);
    int argc = 1;
    char name[] = "tst_tq_opengl_choice";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QOpenGLContext context;
    if (!context.create())
        return 2;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return 3;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    std::printf("%s|%d\n", renderer ? renderer : "", context.isOpenGLES() ? 1 : 0);
    context.doneCurrent();
    return 0;
}

} // namespace

class tst_TQOpenGLChoice : public QObject
{
    Q_OBJECT

private slots:
    void contextWorks_data();
    void contextWorks();
    void softwareRasterizer_data();
    void softwareRasterizer();
};

void tst_TQOpenGLChoice::contextWorks_data()
{
    QTest::addColumn<bool>("software");
    QTest::newRow("weak chipset: software rasteriser") << true;
    QTest::newRow("otherwise: the system's desktop OpenGL") << false;
}

void tst_TQOpenGLChoice::contextWorks()
{
    QFETCH(bool, software);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), software ? QStringLiteral("software") : QStringLiteral("hardware")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, "an OpenGL context is made current on the display");

    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('|');
    QCOMPARE(fields.size(), 2);
    QVERIFY2(!fields[0].isEmpty(), "the context names its renderer");
    QCOMPARE(fields[1], QByteArray("0"));
    if (software) {
        QVERIFY2(fields[0].contains("llvmpipe") || fields[0].contains("softpipe") || fields[0].contains("swrast"),
                 fields[0].constData());
    }
    // Xvfb's GL is Mesa's software one either way: the reading the player
    // makes must take it for one.
    QVERIFY2(platform::isSoftwareRasterizer(QString::fromLatin1(fields[0])), fields[0].constData());
}

void tst_TQOpenGLChoice::softwareRasterizer_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    // Software rasterisers, as their drivers name themselves.
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("swrast, old Mesa") << "Software Rasterizer" << true;
    QTest::newRow("swrast by name") << "Mesa swrast" << true;
    QTest::newRow("zink over lavapipe") << "zink (llvmpipe (LLVM 15.0.6, 256 bits))" << true;
    QTest::newRow("Windows GDI") << "GDI Generic" << true;
    QTest::newRow("Windows basic render") << "Microsoft Basic Render Driver" << true;
    QTest::newRow("upper case") << "LLVMPIPE (LLVM 11.0.1, 128 BITS)" << true;
    // Hardware drivers keep OpenGL.
    QTest::newRow("Intel iris") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("Intel i965") << "Mesa DRI Intel(R) HD Graphics 4000 (IVB GT2)" << false;
    QTest::newRow("AMD radeonsi") << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"
                                  << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
    QTest::newRow("nouveau") << "NV136" << false;
    QTest::newRow("virgl, the host's GPU") << "virgl (Mesa Intel(R) UHD Graphics 630 (CFL GT2))" << false;
    QTest::newRow("VMware SVGA") << "SVGA3D; build: RELEASE;  LLVM;" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_TQOpenGLChoice::softwareRasterizer()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(platform::isSoftwareRasterizer(renderer), software);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return makeContext(qstrcmp(argv[2], "software") == 0);
    QCoreApplication app(argc, argv);
    tst_TQOpenGLChoice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tq_opengl_choice.moc"
