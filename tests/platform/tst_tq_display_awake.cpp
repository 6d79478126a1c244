#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "platform/tq_display_awake.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

namespace {

// Everything Qt reports while a test runs; the layer must add nothing.
QStringList reported;
QMutex reportedMutex;

void collectMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&reportedMutex);
    reported << text;
}

const QString kStandardPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kShortPath = QStringLiteral("/ScreenSaver");

QString reportedSoFar()
{
    QMutexLocker lock(&reportedMutex);
    return reported.join(QLatin1Char('\n'));
}

} // namespace

// What a desktop's screen saver offers, served from a thread of its own so
// the layer's blocking calls from the test thread get their answers.
class StandInScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    enum Mode { Answer, Silent, Refuse };

    explicit StandInScreenSaver(Mode mode)
        : mode(mode)
    { }

    QStringList calls() const
    {
        QMutexLocker lock(&mutex);
        return log;
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        QMutexLocker lock(&mutex);
        const QString path = message().path();
        if (mode == Silent) {
            setDelayedReply(true); // and never answer
            log << QStringLiteral("Inhibit %1 unanswered").arg(path);
            return 0;
        }
        if (mode == Refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            log << QStringLiteral("Inhibit %1 refused").arg(path);
            return 0;
        }
        const uint cookie = nextCookie++;
        // Desktops show the reason beside the application; an empty one
        // would be a fault of ours.
        log << QStringLiteral("Inhibit %1 %2%3 -> %4")
                   .arg(path, application, reason.isEmpty() ? QStringLiteral(" without reason") : QString())
                   .arg(cookie);
        return cookie;
    }

    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&mutex);
        log << QStringLiteral("UnInhibit %1 %2").arg(message().path()).arg(cookie);
    }

private:
    const Mode mode;
    mutable QMutex mutex;
    QStringList log;
    uint nextCookie = 4101;
};

// A private session bus: a dbus-daemon of its own with a configuration that
// activates no real services.
class PrivateBus
{
public:
    ~PrivateBus()
    {
        if (serviceConnection.isConnected()) {
            QDBusConnection::disconnectFromBus(serviceConnection.name());
        }
        if (standIn) {
            standInThread.quit();
            standInThread.wait();
            delete standIn;
        }
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(5000))
                daemon.kill();
            daemon.waitForFinished(5000);
        }
    }

    bool start(QString *why)
    {
        const QString tool = fixture::findTool(QStringLiteral("dbus-daemon"));
        if (tool.isEmpty()) {
            *why = QStringLiteral("dbus-daemon is not installed");
            return false;
        }
        if (!dir.isValid()) {
            *why = QStringLiteral("no temporary folder for the bus");
            return false;
        }
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        const QString text =
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir=%1</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n")
                .arg(dir.path());
        if (!fixture::writeFile(config, text.toUtf8())) {
            *why = QStringLiteral("cannot write the bus configuration");
            return false;
        }
        daemon.setProgram(tool);
        daemon.setArguments(
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        daemon.start();
        if (!daemon.waitForStarted(5000)) {
            *why = QStringLiteral("dbus-daemon did not start: ") + daemon.errorString();
            return false;
        }
        while (!daemon.canReadLine()) {
            if (!daemon.waitForReadyRead(10000)) {
                *why = QStringLiteral("dbus-daemon printed no address: ")
                    + QString::fromLocal8Bit(daemon.readAllStandardError());
                return false;
            }
        }
        address = QString::fromLocal8Bit(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }

    // Registers the stand-in service at each of paths on the bus.
    bool serve(StandInScreenSaver::Mode mode, const QStringList &paths, QString *why)
    {
        serviceConnection = QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
        if (!serviceConnection.isConnected()) {
            *why = QStringLiteral("the stand-in cannot reach the bus: ") + serviceConnection.lastError().message();
            return false;
        }
        standIn = new StandInScreenSaver(mode);
        standIn->moveToThread(&standInThread);
        standInThread.start();
        for (const QString &path : paths) {
            if (!serviceConnection.registerObject(path, standIn, QDBusConnection::ExportAllSlots)) {
                *why = QStringLiteral("cannot register the stand-in object at ") + path;
                return false;
            }
        }
        if (!serviceConnection.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
            *why = QStringLiteral("cannot own the screen-saver name: ") + serviceConnection.lastError().message();
            return false;
        }
        return true;
    }

    QStringList calls() const { return standIn ? standIn->calls() : QStringList(); }

    QString address;

private:
    QTemporaryDir dir;
    QProcess daemon;
    QDBusConnection serviceConnection {QString()};
    QThread standInThread;
    StandInScreenSaver *standIn = nullptr;
};

class tst_TQDisplayAwake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inhibitAndRelease_data();
    void inhibitAndRelease();
    void failedInhibitHoldsNothing_data();
    void failedInhibitHoldsNothing();
    void withoutBus_data();
    void withoutBus();

private:
    QtMessageHandler previousHandler = nullptr;
    QByteArray savedAddress;
    QByteArray savedDisplay;
    QByteArray savedRuntimeDir;
};

void tst_TQDisplayAwake::init()
{
    savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    savedDisplay = qgetenv("DISPLAY");
    savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    {
        QMutexLocker lock(&reportedMutex);
        reported.clear();
    }
    previousHandler = qInstallMessageHandler(collectMessages);
}

void tst_TQDisplayAwake::cleanup()
{
    // Leave nothing held for the next test, whatever this one did.
    platform::keepDisplayAwake(false);
    qInstallMessageHandler(previousHandler);
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    qputenv("DISPLAY", savedDisplay);
    qputenv("XDG_RUNTIME_DIR", savedRuntimeDir);
}

void tst_TQDisplayAwake::inhibitAndRelease_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("standard path") << kStandardPath;
    QTest::newRow("short path only") << kShortPath;
}

void tst_TQDisplayAwake::inhibitAndRelease()
{
    QFETCH(QString, path);

    PrivateBus bus;
    QString why;
    TQ_REQUIRE_TOOL("dbus-daemon", "it runs the private session bus");
    QVERIFY2(bus.start(&why), qPrintable(why));
    QVERIFY2(bus.serve(StandInScreenSaver::Answer, {path}, &why), qPrintable(why));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());

    const QString app = QCoreApplication::applicationName();
    // Play, play again, pause, pause again, play, stop: the calls need not
    // pair, and only one inhibition is ever held.
    platform::keepDisplayAwake(true);
    platform::keepDisplayAwake(true);
    platform::keepDisplayAwake(false);
    platform::keepDisplayAwake(false);
    platform::keepDisplayAwake(true);
    platform::keepDisplayAwake(false);

    const QStringList expected = {
        QStringLiteral("Inhibit %1 %2 -> 4101").arg(path, app),
        QStringLiteral("UnInhibit %1 4101").arg(path),
        QStringLiteral("Inhibit %1 %2 -> 4102").arg(path, app),
        QStringLiteral("UnInhibit %1 4102").arg(path),
    };
    QCOMPARE(bus.calls(), expected);
    QVERIFY2(reportedSoFar().isEmpty(), qPrintable(reportedSoFar()));
}

void tst_TQDisplayAwake::failedInhibitHoldsNothing_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no service on the bus") << false << int(StandInScreenSaver::Answer) << QStringList();
    QTest::newRow("service refuses") << true << int(StandInScreenSaver::Refuse)
                                     << QStringList {QStringLiteral("Inhibit /org/freedesktop/ScreenSaver refused")};
    QTest::newRow("service never answers")
        << true << int(StandInScreenSaver::Silent)
        << QStringList {QStringLiteral("Inhibit /org/freedesktop/ScreenSaver unanswered")};
}

void tst_TQDisplayAwake::failedInhibitHoldsNothing()
{
    QFETCH(bool, withService);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);

    PrivateBus bus;
    QString why;
    TQ_REQUIRE_TOOL("dbus-daemon", "it runs the private session bus");
    QVERIFY2(bus.start(&why), qPrintable(why));
    // Served at both paths: a refusal or silence at the standard one must
    // not lead to a second request at the short one.
    if (withService)
        QVERIFY2(bus.serve(StandInScreenSaver::Mode(mode), {kStandardPath, kShortPath}, &why), qPrintable(why));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());

    QElapsedTimer clock;
    clock.start();
    platform::keepDisplayAwake(true);
    // The library's default wait is 25 s; playback must not stall that long.
    // (The bound is far above the call's own short wait, so a busy machine
    // does not reach it.)
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QStringLiteral("Inhibit blocked for %1 ms").arg(clock.elapsed())));

    if (!withService) // a service coming up later gets no release for a cookie nobody gave
        QVERIFY2(bus.serve(StandInScreenSaver::Answer, {kStandardPath}, &why), qPrintable(why));
    platform::keepDisplayAwake(false);
    QCOMPARE(bus.calls(), expected);
    QVERIFY2(reportedSoFar().isEmpty(), qPrintable(reportedSoFar()));
}

void tst_TQDisplayAwake::withoutBus_data()
{
    QTest::addColumn<bool>("addressSet");

    QTest::newRow("address names no bus") << true;
    QTest::newRow("no address, no display, no runtime bus") << false;
}

void tst_TQDisplayAwake::withoutBus()
{
    QFETCH(bool, addressSet);

    QTemporaryDir empty;
    QVERIFY2(empty.isValid(), "temporary folder needed for a bus-less runtime folder");
    if (addressSet) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(empty.filePath(QStringLiteral("none"))));
    } else {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(empty.path()));
    }

    platform::keepDisplayAwake(true);
    platform::keepDisplayAwake(false);
    QVERIFY2(reportedSoFar().isEmpty(), qPrintable(reportedSoFar()));

    // A failed attempt leaves nothing behind: once a bus is there, the next
    // request reaches it.
    PrivateBus bus;
    QString why;
    TQ_REQUIRE_TOOL("dbus-daemon", "it runs the private session bus");
    QVERIFY2(bus.start(&why), qPrintable(why));
    QVERIFY2(bus.serve(StandInScreenSaver::Answer, {kStandardPath}, &why), qPrintable(why));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
    platform::keepDisplayAwake(true);
    platform::keepDisplayAwake(false);
    QCOMPARE(bus.calls().size(), 2);
    QVERIFY2(bus.calls().at(1).startsWith(QLatin1String("UnInhibit")), qPrintable(bus.calls().join(QLatin1Char('\n'))));
    QVERIFY2(reportedSoFar().isEmpty(), qPrintable(reportedSoFar()));
}

QTEST_GUILESS_MAIN(tst_TQDisplayAwake)
#include "tst_tq_display_awake.moc"
