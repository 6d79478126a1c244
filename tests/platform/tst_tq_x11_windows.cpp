#include <cstdio>

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include "platform/tq_x11_windows.h"
#include "support/x_client.h"

using platform::TQX11Windows;

using fixture::XClient;

class tst_TQX11Windows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noDisplayMeansNothing();
    void otherQtPlatformMeansNothing_data();
    void otherQtPlatformMeansNothing();
    void enumeratesTopLevelClients();
    void clientInsideAFrameStandsForIt();
    void title_data();
    void title();
    void visibility_data();
    void visibility();
    void processId_data();
    void processId();
    void processExecutable();
    void restoreMapsAMinimisedWindow();
    void activateRaisesAndFocuses();
    void activateAsksAWindowManager();
    void requestCloseSendsDeleteWindow();

private:
    XClient x;
};

void tst_TQX11Windows::initTestCase()
{
    QVERIFY2(x.isConnected(), "the test runs on its own Xvfb display");
}

void tst_TQX11Windows::noDisplayMeansNothing()
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    TQX11Windows windows;
    qputenv("DISPLAY", display);
    QVERIFY2(!windows.isAvailable(), "without a display there is nothing to reach");
    QVERIFY(windows.topLevelWindows().isEmpty());
    QCOMPARE(windows.title(x.root), QString());
    windows.activate(x.root);
    windows.requestClose(x.root);
}

void tst_TQX11Windows::otherQtPlatformMeansNothing_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("xcb") << "xcb" << QByteArray("available");
    // A program drawing off screen has no X windows of its own, even with
    // DISPLAY naming somebody's desktop.
    QTest::newRow("minimal") << "minimal" << QByteArray("unavailable");
}

void tst_TQX11Windows::otherQtPlatformMeansNothing()
{
    QFETCH(QString, platform);
    QFETCH(QByteArray, answer);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gui-application")});
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), answer);
}

void tst_TQX11Windows::enumeratesTopLevelClients()
{
    const xcb_window_t mapped = x.createWindow();
    const xcb_window_t unmapped = x.createWindow(0, false);
    const xcb_window_t child = x.createWindow(mapped);

    TQX11Windows windows;
    QVERIFY(windows.isAvailable());
    const auto list = windows.topLevelWindows();
    QVERIFY2(list.contains(mapped), "a mapped top-level window is listed");
    QVERIFY2(list.contains(unmapped), "hidden top-level windows are listed too; visibility is asked separately");
    QVERIFY2(!list.contains(child), "a child window is not a top-level one");
    xcb_destroy_window(x.c, mapped);
    xcb_destroy_window(x.c, unmapped);
    x.sync();
}

void tst_TQX11Windows::clientInsideAFrameStandsForIt()
{
    // A window manager without EWMH lists reparents the client into a frame;
    // only the client carries WM_STATE and the title.
    const xcb_window_t frame = x.createWindow();
    const xcb_window_t client = x.createWindow(frame);
    x.setLongs(client, x.atom("WM_STATE"), x.atom("WM_STATE"), {1, 0});

    TQX11Windows windows;
    const auto list = windows.topLevelWindows();
    QVERIFY2(list.contains(client), "the client inside a frame is listed");
    QVERIFY2(!list.contains(frame), "the frame is not");
    xcb_destroy_window(x.c, frame);
    x.sync();
}

void tst_TQX11Windows::title_data()
{
    QTest::addColumn<QByteArray>("netName");
    QTest::addColumn<QByteArray>("wmName");
    QTest::addColumn<QByteArray>("wmNameType");
    QTest::addColumn<QString>("expected");

    QTest::newRow("EWMH name") << QByteArray("ZK_Ostrel") << QByteArray() << QByteArray() << "ZK_Ostrel";
    QTest::newRow("EWMH name wins over the ICCCM one")
        << QByteArray("ZK_Ostrel") << QByteArray("other") << QByteArray("STRING") << "ZK_Ostrel";
    QTest::newRow("ICCCM name alone") << QByteArray() << QByteArray("ZK_Ostrel") << QByteArray("STRING") << "ZK_Ostrel";
    QTest::newRow("ICCCM name in Latin-1")
        << QByteArray() << QByteArray("caf\xe9") << QByteArray("STRING") << QStringLiteral("caf\u00e9");
    QTest::newRow("ICCCM name in UTF-8") << QByteArray() << QByteArray("\xd0\x9e") << QByteArray("UTF8_STRING")
                                         << QStringLiteral("\u041e");
    QTest::newRow("no name") << QByteArray() << QByteArray() << QByteArray() << QString();
    QTest::newRow("long name cut at 254 characters")
        << QByteArray(300, 'a') << QByteArray() << QByteArray() << QString(254, QLatin1Char('a'));
}

void tst_TQX11Windows::title()
{
    QFETCH(QByteArray, netName);
    QFETCH(QByteArray, wmName);
    QFETCH(QByteArray, wmNameType);
    QFETCH(QString, expected);

    const xcb_window_t window = x.createWindow();
    if (!netName.isEmpty())
        x.setText(window, "_NET_WM_NAME", "UTF8_STRING", netName);
    if (!wmName.isEmpty())
        x.setText(window, "WM_NAME", wmNameType.constData(), wmName);
    TQX11Windows windows;
    QCOMPARE(windows.title(window), expected);
    xcb_destroy_window(x.c, window);
    x.sync();
}

void tst_TQX11Windows::visibility_data()
{
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<int>("wmState");
    QTest::addColumn<bool>("netHidden");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("iconic");

    QTest::newRow("mapped") << true << -1 << false << true << false;
    QTest::newRow("withdrawn") << false << -1 << false << false << false;
    QTest::newRow("withdrawn by WM_STATE") << false << 0 << false << false << false;
    // A window manager unmaps a minimised window; it still counts as shown.
    QTest::newRow("iconic") << false << 3 << false << true << true;
    // So does a window on another desktop, which some managers unmap.
    QTest::newRow("unmapped in the normal state") << false << 1 << false << true << false;
    QTest::newRow("mapped and hidden by EWMH state") << true << 1 << true << true << true;
    QTest::newRow("unmapped, hidden by EWMH state alone") << false << -1 << true << true << true;
}

void tst_TQX11Windows::visibility()
{
    QFETCH(bool, mapped);
    QFETCH(int, wmState);
    QFETCH(bool, netHidden);
    QFETCH(bool, visible);
    QFETCH(bool, iconic);

    const xcb_window_t window = x.createWindow(0, mapped);
    if (wmState >= 0)
        x.setLongs(window, x.atom("WM_STATE"), x.atom("WM_STATE"), {quint32(wmState), 0});
    if (netHidden)
        x.setLongs(window, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                   {x.atom("_NET_WM_STATE_ABOVE"), x.atom("_NET_WM_STATE_HIDDEN")});
    TQX11Windows windows;
    QCOMPARE(windows.isVisible(window), visible);
    QCOMPARE(windows.isIconic(window), iconic);
    xcb_destroy_window(x.c, window);
    x.sync();
}

void tst_TQX11Windows::processId_data()
{
    QTest::addColumn<bool>("setPid");
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<bool>("expectOwnPid");

    QTest::newRow("pid given") << true << QByteArray() << true;
    QTest::newRow("pid and this machine") << true << QSysInfo::machineHostName().toLatin1() << true;
    QTest::newRow("pid of another machine") << true << QByteArray("elsewhere.invalid") << false;
    QTest::newRow("no pid") << false << QByteArray() << false;
}

void tst_TQX11Windows::processId()
{
    QFETCH(bool, setPid);
    QFETCH(QByteArray, machine);
    QFETCH(bool, expectOwnPid);

    const xcb_window_t window = x.createWindow();
    if (setPid)
        x.setLongs(window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {quint32(QCoreApplication::applicationPid())});
    if (!machine.isEmpty())
        x.setText(window, "WM_CLIENT_MACHINE", "STRING", machine);
    TQX11Windows windows;
    QCOMPARE(windows.processId(window), expectOwnPid ? quint32(QCoreApplication::applicationPid()) : 0u);
    xcb_destroy_window(x.c, window);
    x.sync();
}

void tst_TQX11Windows::processExecutable()
{
    QCOMPARE(TQX11Windows::processExecutable(quint32(QCoreApplication::applicationPid())),
             QCoreApplication::applicationFilePath());
    QVERIFY2(TQX11Windows::processExecutable(0).isEmpty(), "no process id, no executable");

    QProcess other;
    other.start(QStringLiteral("cat"), QStringList());
    QVERIFY(other.waitForStarted());
    const QString path = TQX11Windows::processExecutable(quint32(other.processId()));
    QVERIFY2(path.endsWith(QLatin1String("/cat")), qPrintable(path));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
}

void tst_TQX11Windows::restoreMapsAMinimisedWindow()
{
    const xcb_window_t window = x.createWindow(0, false);
    x.setLongs(window, x.atom("WM_STATE"), x.atom("WM_STATE"), {3, 0});
    TQX11Windows windows;
    QVERIFY(windows.isIconic(window));
    windows.restore(window);
    windows.sync();
    QVERIFY2(x.isViewable(window), "restoring maps the window again");
    xcb_destroy_window(x.c, window);
    x.sync();
}

void tst_TQX11Windows::activateRaisesAndFocuses()
{
    const xcb_window_t first = x.createWindow();
    const xcb_window_t second = x.createWindow();
    QCOMPARE(x.stack().constLast(), second);

    TQX11Windows windows;
    windows.activate(first);
    windows.sync();
    QCOMPARE(x.stack().constLast(), first);
    QCOMPARE(x.focus(), first);
    xcb_destroy_window(x.c, first);
    xcb_destroy_window(x.c, second);
    x.sync();
}

void tst_TQX11Windows::activateAsksAWindowManager()
{
    // The test plays an EWMH window manager: it announces itself on the root,
    // lists the clients and takes the root's redirected requests.
    const xcb_window_t check = x.createWindow(0, false);
    const xcb_window_t client = x.createWindow();
    x.setLongs(x.root, x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, {check});
    x.setLongs(x.root, x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, {client});
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &mask);
    x.sync();

    TQX11Windows windows;
    QCOMPARE(windows.topLevelWindows(), QVector<TQX11Windows::WindowId> {client});
    windows.activate(client);
    windows.sync();

    xcb_client_message_event_t message;
    const xcb_atom_t activeWindow = x.atom("_NET_ACTIVE_WINDOW");
    // QTRY evaluates its condition once more after it held; keep the catch.
    bool arrived = false;
    QTRY_VERIFY2(arrived || (arrived = x.takeClientMessage(activeWindow, &message)),
                 "the manager is asked to activate the client");
    QCOMPARE(message.window, client);
    QCOMPARE(message.data.data32[0], 2u);

    const quint32 none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &none);
    x.deleteProperty(x.root, "_NET_SUPPORTING_WM_CHECK");
    x.deleteProperty(x.root, "_NET_CLIENT_LIST");
    xcb_destroy_window(x.c, check);
    xcb_destroy_window(x.c, client);
    x.sync();
}

void tst_TQX11Windows::requestCloseSendsDeleteWindow()
{
    const xcb_window_t window = x.createWindow();
    TQX11Windows windows;
    windows.requestClose(window);
    windows.sync();

    xcb_client_message_event_t message;
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    bool arrived = false;
    QTRY_VERIFY2(arrived || (arrived = x.takeClientMessage(protocols, &message)), "the window gets a close request");
    QCOMPARE(message.window, window);
    QCOMPARE(message.data.data32[0], x.atom("WM_DELETE_WINDOW"));
    xcb_destroy_window(x.c, window);
    x.sync();
}

// "--gui-application": inside a Qt GUI application on the platform the
// environment names, print whether the windows are reachable.
int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--gui-application") == 0) {
        QGuiApplication app(argc, argv);
        const TQX11Windows windows;
        std::fputs(windows.isAvailable() ? "available\n" : "unavailable\n", stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_TQX11Windows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tq_x11_windows.moc"
