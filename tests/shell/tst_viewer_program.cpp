// The real program on a private X display, driven as a person drives it:
// started with a fake memory card in place, it plays the card's first
// recording; Space pauses and plays, a double click on the picture goes to
// full screen above other windows and Escape comes back; closing ends it
// and keeps the settings. Keys and clicks go through the X server
// (xdotool); what shows is read back from the screen and the window's
// properties.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_window_above.h"
#include "platform/tq_x11_windows.h"
#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/process_window.h"
#include "support/required_tool.h"
#include "support/viewer_recordings.h"
#include "support/x_client.h"

using platform::TQX11Windows;

namespace {

constexpr int kStartTimeoutMs = 60000;

} // namespace

class tst_ViewerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsTheCard();

private:
    TQX11Windows::WindowId findWindow(QProcess *process);
    QString shownWindows(QProcess *process);
    // The picture area: the window less the right column, the title and the
    // control band.
    QImage videoArea(TQX11Windows::WindowId window);
    bool pictureMoves(TQX11Windows::WindowId window);
    bool xdotool(const QStringList &args);

    QTemporaryDir dir;
    QString config;
    std::unique_ptr<fixture::FakeSystem> system;
    std::unique_ptr<TQX11Windows> windows;
    std::unique_ptr<fixture::XClient> x;
};

void tst_ViewerProgram::initTestCase()
{
    QVERIFY2(dir.isValid(), "temporary folder for the card and the settings");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QString missing = fixture::missingViewerTools(true);
    if (fixture::findTool(QStringLiteral("xdotool")).isEmpty())
        missing += (missing.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("xdotool");
    if (!missing.isEmpty())
        TQ_SKIP_OR_FAIL(fixture::missingTool(missing, QStringLiteral("the program's road needs it")));
    const QString systemFolder = dir.filePath(QStringLiteral("system"));
    QVERIFY(QDir().mkpath(systemFolder));
    system = std::make_unique<fixture::FakeSystem>(systemFolder);
    QString mount;
    QString error;
    QVERIFY2(fixture::makeFakeCard(*system, &mount, &error), qPrintable(error));
    fixture::ViewerRecording spec;
    spec.seconds = 20;
    QVERIFY2(!fixture::makeViewerCardFolders(mount, 2, 0, spec, &error).isEmpty(), qPrintable(error));
    config = dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    windows = std::make_unique<TQX11Windows>();
    QVERIFY2(windows->isAvailable(), "the test reaches its X display");
    x = std::make_unique<fixture::XClient>();
    QVERIFY(x->isConnected());
}

TQX11Windows::WindowId tst_ViewerProgram::findWindow(QProcess *process)
{
    return fixture::processWindow(*windows, *process, QStringLiteral("ZK_Ostrel"));
}

// What the program shows instead of its window (a message box, nothing).
QString tst_ViewerProgram::shownWindows(QProcess *process)
{
    QStringList titles;
    const auto pid = quint32(process->processId());
    for (const auto window : windows->topLevelWindows())
        if (pid != 0 && windows->processId(window) == pid && windows->isVisible(window))
            titles << QLatin1Char('"') + windows->title(window) + QLatin1Char('"');
    return QStringLiteral("the program's window shows; its visible windows: ")
        + (titles.isEmpty() ? QStringLiteral("none") : titles.join(QStringLiteral(", ")))
        + (process->state() == QProcess::NotRunning ? QStringLiteral(" (it has ended)") : QString());
}

QImage tst_ViewerProgram::videoArea(TQX11Windows::WindowId window)
{
    const QRect g = x->geometry(window);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, g.x() + 10, g.y() + 40, g.width() - 350, g.height() - 150)
        .toImage();
}

bool tst_ViewerProgram::pictureMoves(TQX11Windows::WindowId window)
{
    const QImage before = videoArea(window);
    QTest::qWait(400);
    return videoArea(window) != before;
}

bool tst_ViewerProgram::xdotool(const QStringList &args)
{
    return QProcess::execute(fixture::findTool(QStringLiteral("xdotool")), args) == 0;
}

void tst_ViewerProgram::playsTheCard()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("TOVAREK_MAP_PROBE_URL"), QStringLiteral("http://127.0.0.1:1/"));
    // A runtime folder of its own: the single-instance lock lives there,
    // apart from other programs the suite starts at the same time.
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QVERIFY(fixture::makeOwnerOnlyFolder(runtime));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QStringLiteral(TOVAREK_EXECUTABLE), QStringList());
    QVERIFY(program.waitForStarted());

    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((window = findWindow(&program)) != 0, qPrintable(shownWindows(&program)),
                              kStartTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(pictureMoves(window), "the card's first recording plays", kStartTimeoutMs);

    // Keys go to the window under the pointer (no window manager).
    const QRect g = x->geometry(window);
    const QPoint picture(g.x() + (g.width() - 330) / 2, g.y() + g.height() / 2);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(picture.x()), QString::number(picture.y())}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    QTRY_VERIFY2(!pictureMoves(window) && !pictureMoves(window), "Space pauses");
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    QTRY_VERIFY2(pictureMoves(window), "Space plays again");

    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}));
    QTRY_VERIFY2(platform::isWindowAbove(window), "full screen keeps the window above others");
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY2(!platform::isWindowAbove(window), "Escape leaves full screen");
    QTRY_COMPARE(x->geometry(window).size(), g.size());

    windows->requestClose(window);
    windows->sync();
    QVERIFY2(program.waitForFinished(kStartTimeoutMs), "closing the window ends the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QSettings stored(config + QStringLiteral("/ZK_Ostrel/ZK_Ostrel.conf"), QSettings::IniFormat);
    QVERIFY2(stored.contains(QStringLiteral("geometry")), "closing kept the geometry");
    QVERIFY2(stored.contains(QStringLiteral("volume")), "closing kept the volume");
}

QTEST_MAIN(tst_ViewerProgram)
#include "tst_viewer_program.moc"
