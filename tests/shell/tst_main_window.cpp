#include <QDataStream>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "listpanel/tq_video_list_widget.h"
#include "map/tq_map_widget.h"
#include "platform/tq_settings_store.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"
#include "services/q_progress_indicator.h"
#include "services/tq_style_sheet.h"
#include "services/tq_tool_button.h"
#include "shell/main_window.h"
#include "shell/tq_toggle_widget.h"
#include "shell/tq_window_geometry.h"
#include "support/fake_system.h"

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

// The panel's controls that are cut by the panel or by their own parent, and
// the boxes lower than their layout needs (a style lays out a squeezed layout
// in its own way, so a squeeze that one style hides cuts in another).
QStringList cutControls(QWidget *panel)
{
    QStringList cut;
    const QRect panelRect = panel->rect();
    QWidgetList widgets = panel->findChildren<QWidget *>();
    widgets.prepend(panel);
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisibleTo(panel))
            continue;
        if (QLayout *layout = widget->layout()) {
            const QSize needed = layout->totalMinimumSize();
            if (needed.height() > widget->height()) {
                cut << QStringLiteral("%1 %2 needs %3x%4, has %5x%6")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(widget->width())
                           .arg(widget->height());
            }
        }
        if (widget == panel)
            continue;
        const QRect inPanel(widget->mapTo(panel, QPoint(0, 0)), widget->size());
        const QRect inParent = widget->geometry();
        if (!panelRect.contains(inPanel) || !widget->parentWidget()->rect().contains(inParent)) {
            cut << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                       .arg(inPanel.x())
                       .arg(inPanel.y())
                       .arg(inPanel.width())
                       .arg(inPanel.height());
        }
    }
    return cut;
}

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
    // First: these share one window. The player is one per process and its
    // video widget goes into the window's tree, so it dies with the first
    // window destroyed; the frame tests after them make windows of their own
    // and look only at the frame.
    void widgetTree();
    void progressLayoutHolds();
    void fullScreenNeedsMediaUnlessForced();
    void controlBandHidesInFullScreen();
    void panelControlsWhole();
    void escapeAndDeleteBelongToTheWindow();
    void firstStartOpensAtMinimumSize();
    void storedGeometryRoundTrip();
    void maximisedFlagComesBackNormal();
    void unreadableGeometryKeepsMinimumSize();
    void closingMaximisedStoresGeometryFromBefore();
    void windowLoadedAtEveryShow();

private:
    // The window of the first four tests, closed by the last of them.
    MainWindow *shared();

    QTemporaryDir config;
    QTimer dialogCloser;
    MainWindow *sharedWindow = nullptr;
};

MainWindow *tst_MainWindow::shared()
{
    if (!sharedWindow) {
        sharedWindow = new MainWindow;
        sharedWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return sharedWindow;
}

void tst_MainWindow::initTestCase()
{
    QVERIFY2(config.isValid(), "temporary folder needed for the settings");
    // Before the first QSettings of the process, which fixes the folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // No card: a shown window asks for a folder 100 ms after its first
    // show; the dialog is cancelled, as these tests load nothing.
    const QString system = config.filePath(QStringLiteral("system"));
    QVERIFY(QDir().mkpath(system));
    QVERIFY(fixture::FakeSystem(system).install());
    connect(&dialogCloser, &QTimer::timeout, this, [] {
        // A load run's progress dialog closes with its run.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !qobject_cast<QProgressDialog *>(modal))
            QMetaObject::invokeMethod(modal, "reject");
    });
    dialogCloser.start(50);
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

void tst_MainWindow::widgetTree()
{
    MainWindow &window = *shared();
    auto *list = window.findChild<TQVideoListWidget *>();
    auto *map = window.findChild<TQMapWidget *>();
    auto *box = window.findChild<TQToggleWidget *>();
    auto *bar = window.findChild<TQVideoSlider *>();
    auto *panel = window.findChild<TQControlWidget *>();
    auto *overlay = window.findChild<TQDrawRectWidget *>();
    auto *spinner = window.findChild<QProgressIndicator *>();
    QVERIFY(list && map && box && bar && panel && overlay && spinner);

    // Right column: the map box over the list, 320 px wide.
    QWidget *right = list->parentWidget();
    QCOMPARE(right->minimumWidth(), 320);
    QCOMPARE(right->maximumWidth(), 320);
    QCOMPARE(box->parentWidget(), right);
    QCOMPARE(map->parentWidget(), box);
    QCOMPARE(box->minimumHeight(), 360);
    QCOMPARE(box->maximumHeight(), 360);
    QCOMPARE(box->expandedHeight, 360);
    // Left column: the control band of 90 px holds the 20 px bar over the
    // panel; the spinner sits hidden on the overlay, over the picture.
    QWidget *band = bar->parentWidget();
    QCOMPARE(panel->parentWidget(), band);
    QCOMPARE(band->maximumHeight(), 90);
    QCOMPARE(band->minimumHeight(), 90);
    QCOMPARE(bar->maximumHeight(), 20);
    QCOMPARE(spinner->parentWidget()->parentWidget(), overlay);
    QVERIFY(spinner->isHidden());
    QCOMPARE(band->parentWidget(), overlay->parentWidget()->parentWidget());
    // Opens idle: nothing to play, the bar off, the map on its picture.
    QVERIFY(!bar->slider->isEnabled());
    QVERIFY(!panel->nextFrameButton->isEnabled());
    QVERIFY(!window.isFullScreenMode());
}

void tst_MainWindow::fullScreenNeedsMediaUnlessForced()
{
    MainWindow &window = *shared();
    window.show();
    window.setGeometry(100, 80, 1100, 780);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *bar = window.findChild<TQVideoSlider *>();
    auto *overlay = window.findChild<TQDrawRectWidget *>();
    const QByteArray before = window.saveGeometry();

    // Nothing loaded: a double click on the picture and the slot alike do
    // nothing.
    QTest::mouseDClick(overlay, Qt::LeftButton, Qt::NoModifier, overlay->rect().center());
    window.onFullScreen(nullptr, false);
    QVERIFY(!window.isFullScreenMode());

    window.onFullScreen(nullptr, true);
    QTRY_VERIFY(window.isFullScreenMode());
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    QCOMPARE(bar->maximumWidth(), qMax(screenWidth / 2, 800));
    QCOMPARE(bar->parentWidget()->parentWidget(), overlay);
    QVERIFY(bar->parentWidget()->isVisible());

    // Closing in full screen keeps the geometry from before it; the close
    // handling is called directly, the window stays for the next tests.
    QCloseEvent close;
    QApplication::sendEvent(&window, &close);
    QCOMPARE(platform::openSettings()->value(QStringLiteral("geometry")).toByteArray(), ::normalizeGeometry(before));
    // Without media only a forced call leaves (as the end of the list does).
    window.onCancelFullScreen();
    QVERIFY(window.isFullScreenMode());
    window.onFullScreen(nullptr, true);
    QTRY_VERIFY(!window.isFullScreenMode());
}

void tst_MainWindow::controlBandHidesInFullScreen()
{
    MainWindow &window = *shared();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *band = window.findChild<TQVideoSlider *>()->parentWidget();
    window.onFullScreen(nullptr, true);
    QTRY_VERIFY(window.isFullScreenMode());
    QVERIFY(band->isVisible());
    // The designed 5 s without the cursor near the band.
    QTRY_VERIFY_WITH_TIMEOUT(band->isHidden(), 15000);
    QVERIFY(window.isFullScreenMode());

    // Leaving brings the band back into the left column, shown.
    window.onFullScreen(nullptr, true);
    QTRY_VERIFY(!window.isFullScreenMode());
    QVERIFY(band->isVisible());
    QVERIFY(band->parentWidget() != window.findChild<TQDrawRectWidget *>());
    // With nothing to leave, the cancel does nothing.
    window.onCancelFullScreen();
    QVERIFY(!window.isFullScreenMode());
}

void tst_MainWindow::panelControlsWhole()
{
    // The look the program runs with: its style sheet sets the sliders' heights.
    qApp->setStyleSheet(readStyleSheet(QStringLiteral(":/ui/stylesheet.qss")));
    const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    MainWindow &window = *shared();
    window.show();
    window.resize(window.minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *panel = window.findChild<TQControlWidget *>();
    QWidget *band = panel->parentWidget();
    QTRY_VERIFY(panel->isVisible() && panel->height() == 70);
    QString cut = cutControls(panel).join(QStringLiteral("; "));
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QVERIFY(band->rect().contains(panel->geometry()));

    window.onFullScreen(nullptr, true);
    QTRY_VERIFY(window.isFullScreenMode());
    QTRY_VERIFY(band->isVisible() && panel->width() == panel->maximumWidth());
    cut = cutControls(panel).join(QStringLiteral("; "));
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QVERIFY(band->rect().contains(panel->geometry()));
    window.onFullScreen(nullptr, true);
    QTRY_VERIFY(!window.isFullScreenMode());
}

void tst_MainWindow::progressLayoutHolds()
{
    MainWindow &window = *shared();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.onLoadingListStart();
    auto *dialog = window.findChild<QProgressDialog *>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *button = dialog->findChild<QPushButton *>();
    auto *bar = dialog->findChild<QProgressBar *>();
    QVERIFY(button && bar);
    const int centred = (dialog->width() - button->width()) / 2;
    QCOMPARE(button->x(), centred);
    QVERIFY2(bar->geometry().bottom() < button->y(), "the bar stands above the button");
    const QRect barPlace = bar->geometry();
    const QRect buttonPlace = button->geometry();

    // A window manager's resize after the show, of the same size and of a
    // wider one: the dialog lays itself out again, and the moves stay.
    QResizeEvent same(dialog->size(), dialog->size());
    QApplication::sendEvent(dialog, &same);
    QCOMPARE(bar->geometry(), barPlace);
    QCOMPARE(button->geometry(), buttonPlace);
    dialog->resize(dialog->width() + 40, dialog->height());
    QTRY_COMPARE(dialog->width(), barPlace.width() + 40 + 2 * barPlace.x());
    QCOMPARE(button->x(), (dialog->width() - button->width()) / 2);
    QCOMPARE(bar->y(), barPlace.y());
    QCOMPARE(button->y(), buttonPlace.y());

    window.onLoadingListEnd(false);
    QVERIFY(!window.isLoadRunning());
}

void tst_MainWindow::escapeAndDeleteBelongToTheWindow()
{
    MainWindow &window = *shared();
    qApp->installEventFilter(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // In another window of the program the keys keep their usual meaning.
    QLineEdit other;
    other.setText(QStringLiteral("abc"));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.setCursorPosition(0);
    QTest::keyClick(&other, Qt::Key_Delete);
    QCOMPARE(other.text(), QStringLiteral("bc"));

    // Within the window Delete is taken, even from a line edit.
    auto *edit = new QLineEdit(QStringLiteral("xyz"), window.findChild<TQVideoListWidget *>());
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("xyz"));
    qApp->removeEventFilter(&window);
    window.close();
}

QTEST_MAIN(tst_MainWindow)
#include "tst_main_window.moc"
