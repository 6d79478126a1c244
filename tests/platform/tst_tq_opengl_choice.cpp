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
    // The child exercises the system's GL stack, whose allocations the
    // sanitizer build cannot see into; leaks there are not ours to report.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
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
