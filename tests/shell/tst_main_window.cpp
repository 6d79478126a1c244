#include <QDataStream>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_settings_store.h"
#include "shell/main_window.h"

namespace {

struct GeometryBlob {
    quint32 magic = 0x1D9D0CB;
    quint16 major = 2;
    quint16 minor = 0;
    QRect frame = QRect(QPoint(100, 80), QPoint(1199, 899));
    QRect normal = QRect(QPoint(101, 100), QPoint(1198, 898));
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 1920;
    QRect client = QRect(QPoint(101, 100), QPoint(1198, 898));
    bool withFlags = true;
    bool withScreenWidth = true;
    bool withClient = false;
    QByteArray trailing;

    QByteArray bytes() const
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_4_3);
        s << magic << major << minor << frame << normal << screen;
        if (withFlags)
            s << maximized << fullScreen;
        if (withScreenWidth)
            s << screenWidth;
        if (withClient)
            s << client;
        out += trailing;
        return out;
    }
};

GeometryBlob normalized(GeometryBlob blob)
{
    blob.maximized = 0;
    blob.fullScreen = 0;
    blob.screenWidth = 0;
    blob.withFlags = true;
    blob.withScreenWidth = true;
    blob.trailing.clear();
    return blob;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void normalizeGeometry_data();
    void normalizeGeometry();
    void firstStartOpensAtMinimumSize();
    void storedGeometryRoundTrip();
    void maximisedFlagComesBackNormal();
    void unreadableGeometryKeepsMinimumSize();
    void closingMaximisedStoresGeometryFromBefore();
    void windowLoadedAtEveryShow();

private:
    QTemporaryDir config;
};

void tst_MainWindow::initTestCase()
{
    QVERIFY2(config.isValid(), "temporary folder needed for the settings");
    // Before the first QSettings of the process, which fixes the folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void tst_MainWindow::init()
{
    platform::openSettings()->clear();
    savedGeometry.clear();
}

void tst_MainWindow::normalizeGeometry_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    GeometryBlob v2;
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("three bytes") << v2.bytes().left(3) << QByteArray();
    GeometryBlob badMagic;
    badMagic.magic = 0x1D9D0CC;
    QTest::newRow("other magic") << badMagic.bytes() << QByteArray();
    GeometryBlob tooNew;
    tooNew.major = 4;
    QTest::newRow("major version 4") << tooNew.bytes() << QByteArray();

    QTest::newRow("major 2: flags and screen width zeroed") << v2.bytes() << normalized(v2).bytes();
    GeometryBlob maximised = v2;
    maximised.maximized = 1;
    maximised.fullScreen = 1;
    QTest::newRow("maximised and full screen cleared") << maximised.bytes() << normalized(maximised).bytes();
    GeometryBlob minor = v2;
    minor.minor = 7;
    minor.screen = 2;
    QTest::newRow("minor version and screen copied") << minor.bytes() << normalized(minor).bytes();
    GeometryBlob v1 = v2;
    v1.major = 1;
    v1.withScreenWidth = false;
    QTest::newRow("major 1 without screen width gains a zero one") << v1.bytes() << normalized(v1).bytes();
    GeometryBlob trailing = v2;
    trailing.trailing = QByteArray("\x01\x02\x03\x04\x05", 5);
    QTest::newRow("bytes after the screen number are not read") << trailing.bytes() << normalized(trailing).bytes();
    GeometryBlob noFlags = v2;
    noFlags.withFlags = false;
    noFlags.withScreenWidth = false;
    QTest::newRow("ends after the screen number") << noFlags.bytes() << normalized(noFlags).bytes();

    // What this Qt's saveGeometry writes: the client rectangle follows the
    // screen width and must survive, or the blob no longer reads as version 3.
    GeometryBlob v3 = v2;
    v3.major = 3;
    v3.withClient = true;
    v3.maximized = 1;
    QTest::newRow("major 3 keeps its client rectangle") << v3.bytes() << normalized(v3).bytes();
    GeometryBlob v3Cut = v3;
    v3Cut.withClient = false;
    QTest::newRow("major 3 cut before the client rectangle") << v3Cut.bytes() << QByteArray();

    QTest::newRow("cut inside the normal rectangle") << v2.bytes().left(30) << QByteArray();
    QTest::newRow("magic and versions only") << v2.bytes().left(8) << QByteArray();
}

void tst_MainWindow::normalizeGeometry()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(::normalizeGeometry(input).toHex(), expected.toHex());
}

void tst_MainWindow::firstStartOpensAtMinimumSize()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(1088, 758));
    QCOMPARE(window.minimumSize(), QSize(1088, 758));
    QVERIFY2(window.acceptDrops(), "the window takes dropped recordings");
}

void tst_MainWindow::storedGeometryRoundTrip()
{
    // Qt refuses a stored window over 1.5 times as wide as the screen (800 px
    // under offscreen) when the blob names no screen width, as normalized
    // blobs never do.
    const QRect placed(120, 90, 1150, 780);
    {
        MainWindow window;
        window.show();
        window.setGeometry(placed);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), placed);
        QVERIFY(window.close());
    }
    const auto settings = platform::openSettings();
    QVERIFY2(settings->contains(QStringLiteral("geometry")), "closing stores the geometry");
    QVERIFY2(settings->contains(QStringLiteral("windowState")), "closing stores the window state");
    QCOMPARE(::normalizeGeometry(settings->value(QStringLiteral("geometry")).toByteArray()),
             settings->value(QStringLiteral("geometry")).toByteArray());

    MainWindow next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.geometry(), placed);
}

void tst_MainWindow::maximisedFlagComesBackNormal()
{
    QByteArray stored;
    {
        QWidget probe;
        probe.setGeometry(200, 150, 1100, 780);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        stored = probe.saveGeometry();
    }
    // Set the maximised flag by hand, the way an older release stored it.
    const int maximizedOffset = 4 + 2 + 2 + 16 + 16 + 4;
    QVERIFY(stored.size() > maximizedOffset);
    stored[maximizedOffset] = 1;
    platform::openSettings()->setValue(QStringLiteral("geometry"), stored);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(!window.isMaximized(), "a stored maximised flag does not maximise the window");
    QCOMPARE(window.geometry(), QRect(200, 150, 1100, 780));
}

void tst_MainWindow::unreadableGeometryKeepsMinimumSize()
{
    platform::openSettings()->setValue(QStringLiteral("geometry"), QByteArray("not a geometry"));
    MainWindow window;
    QCOMPARE(window.size(), QSize(1088, 758));
}

void tst_MainWindow::closingMaximisedStoresGeometryFromBefore()
{
    MainWindow window;
    window.show();
    window.setGeometry(150, 120, 1150, 790);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    savedGeometry = window.saveGeometry();
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QVERIFY(window.close());

    QCOMPARE(platform::openSettings()->value(QStringLiteral("geometry")).toByteArray(),
             ::normalizeGeometry(savedGeometry));
}

void tst_MainWindow::windowLoadedAtEveryShow()
{
    MainWindow window;
    QSignalSpy loaded(&window, &MainWindow::windowLoaded);
    QVERIFY(loaded.isValid());
    window.show();
    QCOMPARE(loaded.count(), 1);
    window.hide();
    window.show();
    QCOMPARE(loaded.count(), 2);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_main_window.moc"
