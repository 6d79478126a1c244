#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "platform/tq_x11_windows.h"
#include "support/camera_recording.h"
#include "support/card_tree.h"
#include "support/fixture_files.h"
#include "support/lock_place.h"

using platform::TQX11Windows;

// The language restart end to end, with two real processes on a private X
// display: the restart helper (the title-bar buttons over the shell's own
// start-up) picks another language and accepts the restart; the real program
// must then start in its place, take the single-instance lock that the first
// process still held a moment before, and get the recording list as its only
// argument. Both share the test's settings, runtime and temporary folders;
// the list lives in the runtime folder, the user's own, or where that is
// refused in the program's own folder inside the settings folder.

namespace {

constexpr int kTimeoutMs = 30000;
constexpr int kPollMs = 10;

QString listFileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("view_file_list.txt"));
}

// The command line of a process, from /proc.
QStringList commandLineOf(quint32 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList out;
    for (const QByteArray &part : bytes.split('\0'))
        out << QFile::decodeName(part);
    return out;
}

bool processRuns(quint32 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class tst_Restart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void restartHandsOverTheList_data();
    void restartHandsOverTheList();

private:
    // The visible "ZK_Ostrel" window of a process other than `except`; its
    // process id in *pid.
    TQX11Windows::WindowId findProgramWindow(quint32 except, quint32 *pid);

    QTemporaryDir config;
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    QTemporaryDir card;
    // Roots of the rows that keep the list in the settings folder.
    QTemporaryDir places;
    std::unique_ptr<TQX11Windows> windows;
    quint32 restarted = 0;
};

void tst_Restart::initTestCase()
{
    QVERIFY2(config.isValid() && runtime.isValid() && temporary.isValid() && card.isValid() && places.isValid(),
             "temporary folders for the programs");
    QVERIFY(fixture::makeOwnerOnlyFolder(runtime.path()));
    QVERIFY2(QFileInfo(QStringLiteral(TOVAREK_EXECUTABLE)).isExecutable(), TOVAREK_EXECUTABLE);
    QVERIFY2(QFileInfo(QStringLiteral(TOVAREK_RESTART_HELPER)).isExecutable(), TOVAREK_RESTART_HELPER);
    windows = std::make_unique<TQX11Windows>();
    QVERIFY2(windows->isAvailable(), "the test runs on its own X display");
    qRegisterMetaType<QProcess::ExitStatus>();
}

void tst_Restart::cleanup()
{
    // The restarted program is not our child. Its windows (the main window,
    // and the folder dialog of a start without a list) are asked to close as
    // a user would close them; only a program that will not go is killed.
    QElapsedTimer waited;
    waited.start();
    while (restarted != 0 && processRuns(restarted) && waited.elapsed() < kTimeoutMs) {
        for (const TQX11Windows::WindowId window : windows->topLevelWindows()) {
            if (windows->processId(window) == restarted && windows->isVisible(window))
                windows->requestClose(window);
        }
        windows->sync();
        QTest::qWait(200);
    }
    if (restarted != 0 && processRuns(restarted)) {
        ::kill(pid_t(restarted), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(restarted), kTimeoutMs);
    }
    restarted = 0;
    QDir(runtime.path()).removeRecursively();
    fixture::makeOwnerOnlyFolder(runtime.path());
    QDir(temporary.path()).removeRecursively();
    QDir().mkpath(temporary.path());
    QDir(config.path()).removeRecursively();
    QDir().mkpath(config.path());
    QDir(places.path()).removeRecursively();
    QDir().mkpath(places.path());
}

TQX11Windows::WindowId tst_Restart::findProgramWindow(quint32 except, quint32 *pid)
{
    for (const TQX11Windows::WindowId window : windows->topLevelWindows()) {
        const quint32 owner = windows->processId(window);
        if (owner != 0 && owner != except && windows->isVisible(window)
            && windows->title(window) == QLatin1String("ZK_Ostrel")) {
            *pid = owner;
            return window;
        }
    }
    return 0;
}

void tst_Restart::restartHandsOverTheList_data()
{
    QTest::addColumn<int>("recordings");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("listArgument");
    QTest::addColumn<int>("pick"); // the language entry: 1 Russian, 99 automatic
    QTest::addColumn<QString>("systemLocale");
    // Where the list is kept: "runtime" (the user's own runtime folder), or
    // "open settings" (umask 002, runtime folder refused, settings folder
    // open to the group).
    QTest::addColumn<QString>("place");

    QTest::newRow("three recordings") << 3 << "" << true << 1 << ""
                                      << "runtime";
    QTest::newRow("empty list: no argument") << 0 << "" << false << 1 << ""
                                             << "runtime";
    QTest::newRow("empty list: an old list file is not passed on") << 0 << "old list" << false << 1 << ""
                                                                   << "runtime";
    QTest::newRow("list file cannot be written: no argument") << 2 << "folder" << false << 1 << ""
                                                              << "runtime";
    // Stored English on a Russian system: Auto changes the language.
    QTest::newRow("automatic on a Russian system") << 1 << "" << true << 99 << "ru_RU.UTF-8"
                                                   << "runtime";
    QTest::newRow("runtime folder refused, settings folder open to the group") << 2 << "" << true << 1 << ""
                                                                               << "open settings";
}

void tst_Restart::restartHandsOverTheList()
{
    QFETCH(int, recordings);
    QFETCH(QString, obstacle);
    QFETCH(bool, listArgument);
    QFETCH(int, pick);
    QFETCH(QString, systemLocale);
    QFETCH(QString, place);

    const fixture::OpenSettingsPlace openPlace(places.path());
    const bool inSettings = place == QLatin1String("open settings");
    if (inSettings)
        QVERIFY(openPlace.isValid());
    const QString settingsHome = inSettings ? openPlace.config : config.path();
    const QString shared = inSettings ? openPlace.temporary : temporary.path();
    QStringList paths;
    fixture::Tree tree;
    for (int i = 0; i < recordings; ++i) {
        const QString name = QStringLiteral("DCIM/100MEDIA/20240517_08%1000.AVI").arg(i, 2, 10, QLatin1Char('0'));
        tree.insert(name, fixture::cameraRecording(fixture::kCameraModelLine, 300).build());
        paths << QDir(card.path()).filePath(name);
    }
    QVERIFY(fixture::makeTree(card.path(), tree));
    const QString listFile = listFileIn(inSettings ? openPlace.ownFolder() : runtime.path());
    if (obstacle == QLatin1String("old list"))
        QVERIFY(QFile(listFile).open(QIODevice::WriteOnly));
    if (obstacle == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(listFile));

    {
        QSettings settings(settingsHome + QStringLiteral("/ZK_Ostrel/ZK_Ostrel.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("language_option"), 2);
        settings.setValue(QStringLiteral("mph_option"), true);
    }

    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    if (inSettings)
        openPlace.applyTo(environment);
    if (!systemLocale.isEmpty()) {
        environment.insert(QStringLiteral("LC_ALL"), systemLocale);
        environment.insert(QStringLiteral("LANG"), systemLocale);
    }
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedChannels);

    // The list file lives from its writing until the new process reads it,
    // at least the 2 s the first process waits: what it held is caught on
    // the way. Nothing of it may show in the shared temporary folder, where
    // another account could make the file first.
    QByteArray listSeen;
    mode_t listMode = 0;
    bool listInSharedFolder = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QFileInfo::exists(listFileIn(shared)))
            listInSharedFolder = true;
        QFile file(listFile);
        if (QFileInfo(listFile).isFile() && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (!bytes.isEmpty()) {
                listSeen = bytes;
                listMode = fixture::modeOf(listFile);
            }
        }
    });
    watch.start(kPollMs);

    QSignalSpy finished(&first, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(finished.isValid());
    {
        // Also the new process's: it inherits it from the first. Under
        // umask 002 a file made with the default mode is open to the group.
        fixture::ScopedUmask mask(002);
        first.start(QStringLiteral(TOVAREK_RESTART_HELPER),
                    QStringList {QStringLiteral(TOVAREK_EXECUTABLE), QString::number(pick)} + paths);
    }
    QVERIFY2(first.waitForStarted(kTimeoutMs), "the restart helper starts");
    const auto firstPid = quint32(first.processId());
    QVERIFY2(finished.wait(kTimeoutMs), "the first process ends after starting the new one");
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    TQX11Windows::WindowId window = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((window = findProgramWindow(firstPid, &restarted)) != 0,
                              "the new process is not refused by the lock: its window shows", kTimeoutMs);
    watch.stop();

    const QStringList expected = listArgument ? QStringList {QStringLiteral(TOVAREK_EXECUTABLE), listFile}
                                              : QStringList {QStringLiteral(TOVAREK_EXECUTABLE)};
    QCOMPARE(commandLineOf(restarted), expected);
    if (listArgument) {
        QStringList upper;
        for (const QString &path : paths)
            upper << QDir::cleanPath(path).toUpper();
        QCOMPARE(QString::fromLocal8Bit(listSeen), upper.join(QLatin1Char('\n')));
        QCOMPARE(listMode, mode_t(0600));
        // Reading the list removes it: the new process took it.
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(listFile), "the new process reads the list", kTimeoutMs);
    } else {
        QVERIFY2(listSeen.isEmpty(), "no list is written for the new process");
    }
    if (obstacle == QLatin1String("folder"))
        QVERIFY(QFileInfo(listFile).isDir());
    QVERIFY2(!listInSharedFolder, "the list is never written to the shared temporary folder");

    QSettings settings(settingsHome + QStringLiteral("/ZK_Ostrel/ZK_Ostrel.conf"), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("language_option")).toInt(), pick);
    QVERIFY2(!settings.contains(QStringLiteral("mph_option")), "the speed unit follows the new language");
    QVERIFY(processRuns(restarted));
}

QTEST_MAIN(tst_Restart)
#include "tst_restart.moc"
