#include <csignal>
#include <cstdlib>
#include <sys/file.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "platform/tq_x11_windows.h"
#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/lock_place.h"
#include "support/process_window.h"
#include "support/x_client.h"

using platform::TQX11Windows;

// The program as a user meets it: the real executable started on a private
// X display without a window manager. Every copy gets the same settings,
// runtime and temporary folders of the test's own, so copies see each
// other's lock and nothing outside the test is touched; a copy given another
// runtime folder stands for another account's. The program's boxes are closed the way
// a user closes them, with a close request to their window. The card
// detection looks at an empty fake system, so no card of the machine counts;
// a plain start is given an empty list file (without it the first show asks
// for a folder). The list still runs a load, of nothing, a moment after the
// first show, and its progress dialog is window-modal: while it shows, the
// window takes no close (Qt drops a close request for a window that a modal
// dialog blocks), and as it comes it raises itself and takes the focus. A
// test that closes the window of a plain start, or looks at what is on top
// or focused, waits for the dialog to have come and gone; from then on the
// window is idle.

namespace {

// What a process returning -42 from main reports as its exit status.
constexpr int kAlreadyRunningExit = -42 & 0xff;
constexpr int kStartTimeoutMs = 20000;
constexpr int kCloseRepeatMs = 200;
constexpr char kStartRunEnds[] = "the load run of the start's empty list shows its dialog and takes it down";
// The main window of a first start (no stored geometry); the "Already
// running" box is far smaller and carries the same title.
const QSize kFirstWindowSize(1088, 758);

} // namespace

class tst_Application : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstStartShowsTheWindow();
    void secondStartRaisesTheFirst_data();
    void secondStartRaisesTheFirst();
    void startWithNowhereToLockSaysWhy();
    void uninstallClosesTheRunningCopy();
    void uninstallAloneEndsAtOnce();
    void otherArgumentsStartNormally_data();
    void otherArgumentsStartNormally();
    void killedCopyLeavesNoLock();
    void anotherAccountsCopyDoesNotRefuse();
    void lockFileOnceOpenToOthersDoesNotRefuse_data();
    void lockFileOnceOpenToOthersDoesNotRefuse();
    void leaseSignalLeavesItRunning();
    void cleanupTestCase();

private:
    // `runtimeFolder` empty: the test's own runtime folder.
    QProcess *start(const QStringList &arguments = QStringList(), const QString &runtimeFolder = QString());
    // The load run of a plain start has shown its dialog and taken it down:
    // a window of the same client as `window`, shown after it, was mapped
    // and unmapped again.
    bool startRunEnded(TQX11Windows::WindowId window);
    // Closes the window of a plain start once its load run has ended, and
    // expects a normal end.
    void closeAndExpectNormalEnd(QProcess *process, TQX11Windows::WindowId window);
    // The visible window of `process` titled `title` (any title when null).
    TQX11Windows::WindowId findWindow(QProcess *process, const QString &title = QString());
    // A visible window of the process other than `main`.
    TQX11Windows::WindowId findOtherWindow(QProcess *process, TQX11Windows::WindowId main);
    // Motif hints with decorations present and none asked for.
    bool isFrameless(TQX11Windows::WindowId window);
    // The viewable windows from the bottom of the stack to the top.
    QVector<xcb_window_t> stack();
    // Names the window on top, for a failure that expected another one there.
    QString topDescription();

    QTemporaryDir config;
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    QTemporaryDir system;
    std::vector<std::unique_ptr<QProcess>> processes;
    // Changes the environment of the copies a test starts (where they keep
    // their lock); none when empty.
    std::function<void(QProcessEnvironment &)> place;
    // The copies' standard error is read by the test, not passed on.
    bool readErrors = false;
    std::unique_ptr<TQX11Windows> windows;
    std::unique_ptr<fixture::XClient> x;
};

void tst_Application::initTestCase()
{
    QVERIFY2(config.isValid() && runtime.isValid() && temporary.isValid(),
             "temporary folders needed for the program's state");
    QVERIFY(fixture::makeOwnerOnlyFolder(runtime.path()));
    QVERIFY2(system.isValid(), "temporary folder for the fake system");
    QVERIFY(fixture::FakeSystem(system.path()).install());
    QVERIFY2(QFileInfo(QStringLiteral(TOVAREK_EXECUTABLE)).isExecutable(), TOVAREK_EXECUTABLE);
    windows = std::make_unique<TQX11Windows>();
    QVERIFY2(windows->isAvailable(), "the test runs on its own X display");
    x = std::make_unique<fixture::XClient>();
    QVERIFY(x->isConnected());
    x->watchTopLevels();
}

void tst_Application::cleanup()
{
    // A copy still running is closed the way a user closes it, so that it
    // lets go of its lock: again while it does not go, as one whose load run
    // still shows its dialog drops the request. Only one that will not go
    // is killed.
    for (auto &process : processes) {
        QElapsedTimer waited;
        waited.start();
        while (process->state() != QProcess::NotRunning && waited.elapsed() < kStartTimeoutMs) {
            const TQX11Windows::WindowId window = findWindow(process.get(), QStringLiteral("ZK_Ostrel"));
            if (window == 0)
                break;
            windows->requestClose(window);
            windows->sync();
            process->waitForFinished(kCloseRepeatMs);
        }
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    processes.clear();
    place = nullptr;
    readErrors = false;
    QDir(config.path()).removeRecursively();
    QDir().mkpath(config.path());
}

QProcess *tst_Application::start(const QStringList &arguments, const QString &runtimeFolder)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.isEmpty() ? runtime.path() : runtimeFolder);
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    if (place)
        place(environment);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(readErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    QStringList args = arguments;
    if (args.isEmpty()) {
        // An empty list: nothing to load and no folder dialog.
        const QString list = temporary.filePath(QStringLiteral("empty_list.txt"));
        fixture::writeFile(list, QByteArray());
        args << list;
    }
    process->start(QStringLiteral(TOVAREK_EXECUTABLE), args);
    processes.push_back(std::move(process));
    return processes.back().get();
}

TQX11Windows::WindowId tst_Application::findWindow(QProcess *process, const QString &title)
{
    return fixture::processWindow(*windows, *process, title);
}

bool tst_Application::startRunEnded(TQX11Windows::WindowId window)
{
    const QVector<fixture::XClient::MapChange> changes = x->mapChanges();
    // From the window's last showing on: a copy that started after another
    // ended may have been given the ended copy's ids.
    int from = changes.size();
    while (from > 0 && !(changes.at(from - 1).window == window && changes.at(from - 1).mapped))
        --from;
    if (from == 0)
        return false;
    QSet<xcb_window_t> shown;
    for (int i = from; i < changes.size(); ++i) {
        const fixture::XClient::MapChange &change = changes.at(i);
        if (change.window == window || !x->sameClient(change.window, window))
            continue;
        if (change.mapped)
            shown.insert(change.window);
        else if (shown.contains(change.window))
            return true;
    }
    return false;
}

TQX11Windows::WindowId tst_Application::findOtherWindow(QProcess *process, TQX11Windows::WindowId main)
{
    const auto pid = quint32(process->processId());
    if (pid == 0)
        return 0;
    for (const auto window : windows->topLevelWindows()) {
        if (window != main && windows->processId(window) == pid && windows->isVisible(window))
            return window;
    }
    return 0;
}

bool tst_Application::isFrameless(TQX11Windows::WindowId window)
{
    auto *reply = xcb_get_property_reply(
        x->c, xcb_get_property(x->c, 0, window, x->atom("_MOTIF_WM_HINTS"), XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr);
    bool frameless = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
        const auto *hints = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const quint32 decorationsFlag = 1u << 1;
        frameless = (hints[0] & decorationsFlag) && hints[2] == 0;
    }
    std::free(reply);
    return frameless;
}

QVector<xcb_window_t> tst_Application::stack()
{
    QVector<xcb_window_t> out;
    for (xcb_window_t window : x->stack()) {
        if (x->isViewable(window))
            out.append(window);
    }
    return out;
}

QString tst_Application::topDescription()
{
    const QVector<xcb_window_t> windowsNow = stack();
    if (windowsNow.isEmpty())
        return QStringLiteral("the cover goes on top; nothing is shown");
    const xcb_window_t top = windowsNow.constLast();
    return QStringLiteral("the cover goes on top; on top: window %1, \"%2\", process %3")
        .arg(top)
        .arg(windows->title(top))
        .arg(windows->processId(top));
}

void tst_Application::firstStartShowsTheWindow()
{
    QProcess *first = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((window = findWindow(first, QStringLiteral("ZK_Ostrel"))) != 0,
                              "the first start shows its window titled ZK_Ostrel", kStartTimeoutMs);
    QCOMPARE(x->geometry(window).size(), QSize(1088, 758));
    QVERIFY2(isFrameless(window), "the window asks for no system frame");

    // The style sheet paints the window's background, which shows in the
    // margin around the columns; once that colour shows there, half-way
    // down, the first picture is complete.
    const QRect area = x->geometry(window);
    QScreen *screen = QGuiApplication::primaryScreen();
    QImage shot;
    QTRY_VERIFY2_WITH_TIMEOUT((shot = screen->grabWindow(0).toImage()).pixelColor(area.left() + 2, area.center().y())
                                  == QColor(0x31, 0x33, 0x4A),
                              "the window is drawn in the style sheet's background colour", kStartTimeoutMs);
    QVERIFY2(shot.save(QStringLiteral(TOVAREK_SCREENSHOT)), TOVAREK_SCREENSHOT);

    closeAndExpectNormalEnd(first, window);
    if (QTest::currentTestFailed())
        return;

    QSettings stored(config.filePath(QStringLiteral("ZK_Ostrel/ZK_Ostrel.conf")), QSettings::IniFormat);
    QVERIFY2(stored.contains(QStringLiteral("geometry")), "closing kept the geometry in the settings");
    QVERIFY2(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("ZK_Ostrel"))),
             "nothing lands in the working folder");
    QVERIFY2(QFileInfo::exists(temporary.filePath(QStringLiteral("empty_list.txt"))),
             "a list the user named is read, not deleted");
}

void tst_Application::secondStartRaisesTheFirst_data()
{
    // Where the copies keep their lock.
    QTest::addColumn<bool>("openSettings");
    QTest::newRow("own runtime folder") << false;
    // An account with umask 002 and no XDG_RUNTIME_DIR: Qt refuses the
    // runtime-USER folder of mode 0775 it finds, and the settings folder is
    // open to the group. Nothing else runs, so the first start opens its
    // window; the second still meets the first.
    QTest::newRow("runtime folder refused, settings folder open to the group") << true;
}

void tst_Application::secondStartRaisesTheFirst()
{
    QFETCH(bool, openSettings);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const fixture::OpenSettingsPlace openPlace(root.path());
    if (openSettings) {
        QVERIFY(openPlace.isValid());
        place = [&openPlace](QProcessEnvironment &environment) { openPlace.applyTo(environment); };
    }
    // The copies inherit it.
    fixture::ScopedUmask mask(002);

    QProcess *first = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(first, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);
    QVERIFY2(x->geometry(window).size() == kFirstWindowSize, "the first start opens its window, not a box");
    QTRY_VERIFY2_WITH_TIMEOUT(startRunEnded(window), kStartRunEnds, kStartTimeoutMs);

    // Another window on top, as if the user had gone on working elsewhere.
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(0, 0, 1400, 900);
    cover.show();
    // Waits as long as a start may take: a loaded machine (ctest -j) is slow
    // to map windows too.
    QVERIFY(QTest::qWaitForWindowExposed(&cover, kStartTimeoutMs));
    const auto coverId = xcb_window_t(cover.winId());
    QTRY_VERIFY2_WITH_TIMEOUT(stack().constLast() == coverId, qPrintable(topDescription()), kStartTimeoutMs);

    QProcess *second = start();
    TQX11Windows::WindowId box = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((box = findWindow(second)) != 0, "the second copy shows its box", kStartTimeoutMs);
    // The box carries the product's name too; the second copy shows nothing else.
    QVERIFY2(findOtherWindow(second, box) == 0, "the second copy makes no main window");
    QCOMPARE(second->state(), QProcess::Running);

    windows->requestClose(box);
    windows->sync();
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), kAlreadyRunningExit);

    QCOMPARE(stack().constLast(), xcb_window_t(window));
    QTRY_COMPARE_WITH_TIMEOUT(x->focus(), xcb_window_t(window), kStartTimeoutMs);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_Application::startWithNowhereToLockSaysWhy()
{
    // The runtime folder refused and no settings folder to be had (the
    // settings home is a file: what a read-only or full home comes to, and
    // it holds for every account): nothing tells whether a copy runs.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const fixture::OpenSettingsPlace openPlace(root.path());
    QVERIFY(openPlace.isValid());
    const QString notAFolder = root.filePath(QStringLiteral("settings-home"));
    QVERIFY(fixture::writeFile(notAFolder, "a file"));
    place = [&](QProcessEnvironment &environment) {
        openPlace.applyTo(environment);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), notAFolder);
    };
    readErrors = true;
    fixture::ScopedUmask mask(002);

    // Each start opens its window and says why it has no lock, once.
    for (int copy = 0; copy < 2; ++copy) {
        QProcess *process = start();
        TQX11Windows::WindowId window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(process, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);
        QVERIFY2(x->geometry(window).size() == kFirstWindowSize, "the start opens its window, not a box");
        QCOMPARE(process->state(), QProcess::Running);
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += process->readAllStandardError()).contains("ZK_Ostrel:"), kStartTimeoutMs);
        QStringList said;
        for (const QByteArray &line : errors.split('\n'))
            if (line.startsWith("ZK_Ostrel:"))
                said << QString::fromLocal8Bit(line);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.at(0).contains(QStringLiteral("without the single-instance lock"))
                     && said.at(0).contains(notAFolder),
                 qPrintable(said.at(0)));
    }
}

void tst_Application::uninstallClosesTheRunningCopy()
{
    QProcess *first = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(first, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(startRunEnded(window), kStartRunEnds, kStartTimeoutMs);

    QProcess *uninstaller = start({QStringLiteral("uninstall")});
    TQX11Windows::WindowId box = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((box = findWindow(uninstaller)) != 0, "the uninstall box is shown", kStartTimeoutMs);
    QCOMPARE(first->state(), QProcess::Running);

    windows->requestClose(box);
    windows->sync();
    QVERIFY(uninstaller->waitForFinished(kStartTimeoutMs));
    QCOMPARE(uninstaller->exitCode(), kAlreadyRunningExit);
    QVERIFY2(first->waitForFinished(kStartTimeoutMs), "the running copy was asked to close and did");
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
}

void tst_Application::uninstallAloneEndsAtOnce()
{
    QProcess *uninstaller = start({QStringLiteral("uninstall")});
    QVERIFY2(uninstaller->waitForFinished(kStartTimeoutMs), "no box waits for the user");
    QCOMPARE(uninstaller->exitStatus(), QProcess::NormalExit);
    QCOMPARE(uninstaller->exitCode(), 0);

    // The lock went with it: a normal start shows its window.
    QProcess *next = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(next, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);
}

void tst_Application::otherArgumentsStartNormally_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("upper case") << QStringList {QStringLiteral("UNINSTALL")};
    QTest::newRow("second argument") << QStringList {QStringLiteral("/no/such/list.txt"), QStringLiteral("uninstall")};
}

void tst_Application::otherArgumentsStartNormally()
{
    QFETCH(QStringList, arguments);
    QProcess *process = start(arguments);
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((window = findWindow(process, QStringLiteral("ZK_Ostrel"))) != 0,
                              "not uninstall mode: the window opens", kStartTimeoutMs);
    // A normal start without a list file or a card asks for a folder.
    TQX11Windows::WindowId dialog = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((dialog = findOtherWindow(process, window)) != 0, "the folder dialog opens",
                              kStartTimeoutMs);
    windows->requestClose(dialog);
    windows->sync();
    QTRY_VERIFY_WITH_TIMEOUT(findOtherWindow(process, window) == 0, kStartTimeoutMs);
    windows->requestClose(window);
    windows->sync();
    QVERIFY(process->waitForFinished(kStartTimeoutMs));
    QCOMPARE(process->exitCode(), 0);
}

void tst_Application::killedCopyLeavesNoLock()
{
    QProcess *first = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(first, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);
    first->kill();
    QVERIFY(first->waitForFinished());

    QProcess *next = start();
    QTRY_VERIFY2_WITH_TIMEOUT((window = findWindow(next)) != 0, "the next start shows a window", kStartTimeoutMs);
    QCOMPARE(windows->title(window), QStringLiteral("ZK_Ostrel"));
    QCOMPARE(next->state(), QProcess::Running);
}

void tst_Application::closeAndExpectNormalEnd(QProcess *process, TQX11Windows::WindowId window)
{
    QTRY_VERIFY2_WITH_TIMEOUT(startRunEnded(window), kStartRunEnds, kStartTimeoutMs);
    windows->requestClose(window);
    windows->sync();
    QVERIFY2(process->waitForFinished(kStartTimeoutMs), "closing the window ends the copy");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
}

void tst_Application::anotherAccountsCopyDoesNotRefuse()
{
    // Another account's copy: its own runtime folder, the same shared
    // temporary folder.
    QTemporaryDir otherRuntime;
    QVERIFY(otherRuntime.isValid());
    QVERIFY(fixture::makeOwnerOnlyFolder(otherRuntime.path()));
    QProcess *other = start(QStringList(), otherRuntime.path());
    TQX11Windows::WindowId otherWindow = 0;
    QTRY_VERIFY_WITH_TIMEOUT((otherWindow = findWindow(other, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);

    QProcess *mine = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((window = findWindow(mine, QStringLiteral("ZK_Ostrel"))) != 0,
                              "this user's start is not refused by another account's copy", kStartTimeoutMs);
    QCOMPARE(other->state(), QProcess::Running);
    closeAndExpectNormalEnd(mine, window);
    closeAndExpectNormalEnd(other, otherWindow);
}

void tst_Application::lockFileOnceOpenToOthersDoesNotRefuse_data()
{
    QTest::addColumn<bool>("inSettings"); // kept in the settings' private folder, else in the runtime folder
    QTest::newRow("in the runtime folder") << false;
    // umask 002 and no runtime folder: the settings folder is open to the
    // group.
    QTest::newRow("in the settings' private folder") << true;
}

void tst_Application::lockFileOnceOpenToOthersDoesNotRefuse()
{
    QFETCH(bool, inSettings);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const fixture::OpenSettingsPlace openPlace(root.path());
    QVERIFY(openPlace.isValid());
    QString folder = runtime.path();
    if (inSettings) {
        place = [&](QProcessEnvironment &environment) { openPlace.applyTo(environment); };
        folder = openPlace.ownFolder();
        QVERIFY(fixture::makeOwnerOnlyFolder(folder));
    }
    // A lock file an older start left readable by all; another account
    // opened it then and holds its flock through that descriptor.
    const QString lockFile = folder + QStringLiteral("/ldnitsv93.lock");
    QVERIFY(fixture::writeFile(lockFile, QByteArray()));
    QVERIFY(QFile::setPermissions(lockFile, QFileDevice::Permissions(0x6444)));
    QFile held(lockFile);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    fixture::ScopedUmask mask(002);

    QProcess *process = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(process, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);
    QVERIFY2(x->geometry(window).size() == kFirstWindowSize,
             "the start opens its window, not the box of a copy running");
    QCOMPARE(fixture::modeOf(lockFile), mode_t(0600));
    closeAndExpectNormalEnd(process, window);
}

void tst_Application::leaseSignalLeavesItRunning()
{
    QProcess *copy = start();
    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(copy, QStringLiteral("ZK_Ostrel"))) != 0, kStartTimeoutMs);

    // What the kernel sends when a writer breaks the open test's lease. The
    // signal is pending once kill returns, so a copy that handles the close
    // request after it has come through it.
    QCOMPARE(::kill(pid_t(copy->processId()), SIGIO), 0);
    closeAndExpectNormalEnd(copy, window);
}

void tst_Application::cleanupTestCase()
{
    x.reset();
}

QTEST_MAIN(tst_Application)
#include "tst_application.moc"
