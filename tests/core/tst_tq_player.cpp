#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/tq_player.h"
#include "library/tq_main_window_link.h"
#include "library/tq_video_item.h"
#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "media/lib_av_filter.h"
#include "media/opengl_widget_renderer.h"
#include "media/video_renderer.h"
#include "media/widget_renderer.h"
#include "media/widgets.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_released_slider.h"
#include "playback/tq_video_slider.h"
#include "services/tq_chipset.h"
#include "services/tq_tool_button.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"
#include "support/scoped_env.h"

#include "media_clips.h"

using tqav::AVPlayer;

Q_DECLARE_METATYPE(QList<QString> *)

// The player controller over the real media library, on real recordings made
// by the ffmpeg command. Every picture carries its frame number, so a test
// reads which frame the renderer shows from the renderer's own widget.

namespace {

constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kLoadWait = 10000;
constexpr int kEndWait = 15000;

} // namespace

class tst_TQPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void construction();
    void compatibleModeUsesWidgetRenderer();
    void noRendererShowsPlaceholder();

    void playWithNothingLoaded();
    void stopWhenIdle();
    void stopWhilePlayingLeavesNothingLoaded();
    void playsToTheEnd_data();
    void playsToTheEnd();
    void stopDuringLoadCancelsIt();
    void newRecordingWhileLoading();
    void userStopSuppressesTheEnd();
    void itemDeleted_data();
    void itemDeleted();
    void invalidMediaLeavesPlayerUsable();
    void fileRemovedWhilePlaying();

    void seekHoldsTickReports();
    void heldSliderIsLeftAlone();
    void sliderZeroSeeksToOne();
    void noSeekNearTheEnd();
    void pauseKeepsTheFrameOnScreen_data();
    void pauseKeepsTheFrameOnScreen();
    void stepThenResumeKeepsTheSteppedFrame();
    void stepAfterTheEndThenPlay();

    void speedSteps_data();
    void speedSteps();
    void speedMovedWithoutRelease();
    void volume_data();
    void volume();
    void volumeEndsUserMute();
    void muteWindows();

    void cropOptions_data();
    void cropOptions();
    void cropFromDecodedSize();

    void captureWhilePaused();
    void captureWhilePlaying_data();
    void captureWhilePlaying();
    void captureRefused();
    void captureTimeOut();
    void captureGivenUpDoesNotFireLater();

    void fastClicking_data();
    void fastClicking();

private:
    TQVideoItem *makeItem(const QString &path);
    // Loads and waits until the recording plays.
    bool loadAndPlay(TQVideoItem *item);
    bool waitPosition(qint64 ms);
    // The frame number the renderer's widget shows; -1 when none can be read.
    int shownFrame();
    qint64 position() const { return player->avPlayer()->position(); }

    QTemporaryDir dir;
    QString avi; // MJPEG + PCM, 4 s, every frame a key frame
    QString shortAvi; // 1 s
    QString mp4; // H.264 + AAC, 3 s, a key frame every second
    QString offsetMp4; // the same with its streams starting at 2 s
    QString bigAvi; // 1920 x 1080, 2 s, no sound
    QString broken; // not a recording at all
    QList<TQVideoItem *> items;

    TQPlayer *player = nullptr;
    TQControlWidget *panel = nullptr;
    TQVideoSlider *bar = nullptr;
    TQDrawRectWidget *overlay = nullptr;
    TQMainWindowBase *window = nullptr;
};

void tst_TQPlayer::initTestCase()
{
    qRegisterMetaType<QList<QString> *>();
    qRegisterMetaType<TQVideoItem *>();
    QVERIFY2(dir.isValid(), "the recordings need a temporary folder");
    TQ_REQUIRE_TOOL("ffmpeg", "it makes the test recordings");
    tqav::Widgets::registerRenderers();
    QString error;
    clips::ClipSpec clip;
    clip.kind = clips::Kind::MjpegPcmAvi;
    clip.frames = 4 * kFps;
    avi = clips::makeClip(dir.path(), QStringLiteral("20190101_120000.AVI"), clip, &error);
    QVERIFY2(!avi.isEmpty(), qPrintable(error));
    clip.frames = kFps;
    shortAvi = clips::makeClip(dir.path(), QStringLiteral("20190101_120500.AVI"), clip, &error);
    QVERIFY2(!shortAvi.isEmpty(), qPrintable(error));

    clip.kind = clips::Kind::H264AacMp4;
    clip.frames = 3 * kFps;
    clip.gop = kFps;
    mp4 = clips::makeClip(dir.path(), QStringLiteral("20190101_120100.MP4"), clip, &error);
    QVERIFY2(!mp4.isEmpty(), qPrintable(error));
    offsetMp4 = QDir(dir.path()).filePath(QStringLiteral("20190101_120200.MP4"));
    QVERIFY2(
        clips::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                          mp4, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-output_ts_offset"),
                          QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("mp4"), offsetMp4},
                         &error),
        qPrintable(error));

    clip.kind = clips::Kind::MjpegPcmAvi;
    clip.width = 1920;
    clip.height = 1080;
    clip.fps = 10;
    clip.frames = 20;
    clip.audio = false;
    bigAvi = clips::makeClip(dir.path(), QStringLiteral("20190101_120300.AVI"), clip, &error);
    QVERIFY2(!bigAvi.isEmpty(), qPrintable(error));

    broken = QDir(dir.path()).filePath(QStringLiteral("20190101_120400.MP4"));
    QVERIFY(fixture::writeFile(broken, QByteArray(4096, 'x')));
}

void tst_TQPlayer::cleanupTestCase()
{
    qDeleteAll(items);
}

void tst_TQPlayer::init()
{
    window = new TQMainWindowBase;
    mainWindow = window;
    player = new TQPlayer;
    panel = new TQControlWidget;
    bar = new TQVideoSlider;
    overlay = new TQDrawRectWidget;
    player->setPositionSlider(bar->slider);
    player->setControlWidget(panel);
    player->setROIWidget(overlay);
    if (QWidget *video = player->videoWidget())
        video->resize(320, 180); // 16:9: the picture fills it
}

void tst_TQPlayer::cleanup()
{
    delete player;
    player = nullptr;
    delete panel;
    delete bar;
    delete overlay;
    mainWindow = nullptr;
    delete window;
    AVPlayer::setFrameSkipDivisor(0);
}

TQVideoItem *tst_TQPlayer::makeItem(const QString &path)
{
    auto *item = new TQVideoItem(path, nullptr, path);
    items.append(item);
    return item;
}

bool tst_TQPlayer::loadAndPlay(TQVideoItem *item)
{
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy started(player->avPlayer(), &AVPlayer::started);
    player->load(item);
    if (!loaded.wait(kLoadWait) && loaded.isEmpty())
        return false;
    // started() arrives queued; the controller moves the slider then.
    if (started.isEmpty() && !started.wait(kLoadWait))
        return false;
    // The first frame is on screen once the clock moved past it.
    return QTest::qWaitFor([this] { return shownFrame() >= 0; }, kLoadWait);
}

bool tst_TQPlayer::waitPosition(qint64 ms)
{
    return QTest::qWaitFor([this, ms] { return position() >= ms; }, kEndWait);
}

int tst_TQPlayer::shownFrame()
{
    QWidget *video = player->videoWidget();
    if (!video)
        return -1;
    return clips::frameNumber(video->grab().toImage());
}

// ------------------------------------------------------------ construction

void tst_TQPlayer::construction()
{
    AVPlayer *av = player->avPlayer();
    QVERIFY(av);
    QVERIFY2(av->relativeTimeMode(), "positions count from the start of the recording");
    QCOMPARE(av->seekType(), tqav::KeyFrameSeek);
    QCOMPARE(av->masterClock()->clockType(), tqav::AVClock::ExternalClock);
    QVERIFY(!av->masterClock()->isClockAuto());
    QVERIFY(player->rendererKind == 1 || player->rendererKind == 2);
    QVERIFY(player->videoRenderer);
    QCOMPARE(player->videoWidget(), player->videoRenderer->widget());
    QCOMPARE(player->videoRenderer->outAspectRatioMode(), tqav::CustomAspectRation);
    QCOMPARE(player->videoRenderer->outAspectRatio(), 16.0 / 9.0);
    QCOMPARE(av->renderer(), player->videoRenderer);
    QCOMPARE(player->playerForWidget(player->videoWidget()), av);
    QCOMPARE(player->playerForWidget(panel), nullptr);
    QCOMPARE(player->speed(), 1.0);
    QVERIFY(!player->hasROI());
    QCOMPARE(player->savedPosition, qint64(1));
}

void tst_TQPlayer::compatibleModeUsesWidgetRenderer()
{
    compatibleMode = true;
    TQPlayer compatible;
    compatibleMode = false;
    QCOMPARE(compatible.rendererKind, 2);
    QVERIFY(dynamic_cast<tqav::WidgetRenderer *>(compatible.videoRenderer));
}

void tst_TQPlayer::noRendererShowsPlaceholder()
{
    const auto none = [] { return static_cast<tqav::VideoRenderer *>(nullptr); };
    tqav::VideoRenderer::registerRenderer(QStringLiteral("OpenGLWidget"), none);
    tqav::VideoRenderer::registerRenderer(QStringLiteral("Widget"), none);
    auto *blind = new TQPlayer;
    tqav::VideoRenderer::registerRenderer(QStringLiteral("OpenGLWidget"),
                                          [] { return new tqav::OpenGLWidgetRenderer; });
    tqav::VideoRenderer::registerRenderer(QStringLiteral("Widget"), [] { return new tqav::WidgetRenderer; });

    QCOMPARE(blind->rendererKind, 0);
    QWidget *area = blind->videoWidget();
    QVERIFY2(area, "the window still gets a video area");
    QCOMPARE(area->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(blind->playerForWidget(area), nullptr);

    // Without pictures a recording still plays, ends and can be captured.
    QSignalSpy loaded(blind, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(blind, &TQPlayer::onNatualEnd);
    QSignalSpy captured(blind, &TQPlayer::videoCaptureDone);
    blind->load(makeItem(shortAvi));
    QVERIFY(loaded.wait(kLoadWait));
    QVERIFY(QTest::qWaitFor([&] { return blind->avPlayer()->position() > 300; }, kLoadWait));
    QVERIFY(blind->startCapture());
    QTRY_COMPARE_WITH_TIMEOUT(captured.count(), 1, 5000);
    blind->onPlayOrPause();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kEndWait);
    delete blind;
}

// ----------------------------------------------------- load, play and stop

void tst_TQPlayer::playWithNothingLoaded()
{
    QSignalSpy askList(player, &TQPlayer::tryToPlaySelected);
    QSignalSpy enabled(player, &TQPlayer::enabled);
    player->onPlayOrPause();
    QCOMPARE(askList.count(), 1);
    QCOMPARE(enabled.count(), 0);
}

void tst_TQPlayer::stopWhenIdle()
{
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    QSignalSpy enabled(player, &TQPlayer::enabled);
    player->stop();
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(enabled.first().first().toBool(), false);
}

void tst_TQPlayer::stopWhilePlayingLeavesNothingLoaded()
{
    TQVideoItem *item = makeItem(shortAvi);
    QVERIFY(loadAndPlay(item));
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    player->stop();
    QCOMPARE(cleared.count(), 0);
    QVERIFY(cleared.wait(5000));
    QCOMPARE(cleared.count(), 1);
    QVERIFY2(!player->avPlayer()->isLoaded(), "after a stop nothing is loaded");
    QCOMPARE(player->currentItem, nullptr);

    // Play now asks the list, which opens the recording again: it starts
    // with mediaLoadEnd and ends once.
    QSignalSpy askList(player, &TQPlayer::tryToPlaySelected);
    player->onPlayOrPause();
    QCOMPARE(askList.count(), 1);
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    player->load(item);
    QVERIFY(loaded.wait(kLoadWait));
    QCOMPARE(loaded.first().first().value<TQVideoItem *>(), item);
    QVERIFY(ended.wait(kEndWait));
    QVERIFY2(!ended.wait(800), "one end per load");
}

void tst_TQPlayer::playsToTheEnd_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<qint64>("length");
    QTest::newRow("avi") << QStringLiteral("avi") << qint64(1000);
    QTest::newRow("mp4") << QStringLiteral("mp4") << qint64(3000);
    QTest::newRow("mp4 starting at 2 s") << QStringLiteral("offset") << qint64(3000);
}

void tst_TQPlayer::playsToTheEnd()
{
    QFETCH(QString, which);
    QFETCH(qint64, length);
    const QString path = which == QLatin1String("avi") ? shortAvi : which == QLatin1String("mp4") ? mp4 : offsetMp4;
    TQVideoItem *item = makeItem(path);
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy positions(player, &TQPlayer::positionChanged);
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    QSignalSpy enabled(player, &TQPlayer::enabled);
    player->load(item);
    QVERIFY(loaded.wait(kLoadWait));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().first().value<TQVideoItem *>(), item);
    QCOMPARE(enabled.last().first().toBool(), true);
    const qint64 duration = player->avPlayer()->duration();
    QVERIFY2(qAbs(duration - length) <= 100, qPrintable(QStringLiteral("duration %1").arg(duration)));
    QCOMPARE(qint64(bar->slider->maximum()), duration);

    QVERIFY(ended.wait(kEndWait));
    QVERIFY2(!ended.wait(1000), "one end per load, whichever road reached it first");
    QCOMPARE(ended.count(), 1);

    QVERIFY(positions.count() >= 1);
    qint64 last = -1;
    for (const QList<QVariant> &args : qAsConst(positions)) {
        const qint64 p = args.at(0).toLongLong();
        QCOMPARE(args.at(1).toLongLong(), duration);
        QVERIFY2(p >= 0 && p <= duration, qPrintable(QStringLiteral("position %1 of %2").arg(p).arg(duration)));
        last = p;
    }
    QVERIFY2(last >= duration - 700, qPrintable(QStringLiteral("the bar reached %1 of %2").arg(last).arg(duration)));
}

void tst_TQPlayer::stopDuringLoadCancelsIt()
{
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    player->load(makeItem(avi));
    player->stop();
    QCOMPARE(cleared.count(), 2); // the load's own stop, then this one
    QVERIFY2(!loaded.wait(1500), "a stopped load never starts playing");
    QVERIFY(!player->avPlayer()->isLoaded());
    QVERIFY(!player->avPlayer()->isPlaying());
}

void tst_TQPlayer::newRecordingWhileLoading()
{
    TQVideoItem *first = makeItem(avi);
    TQVideoItem *second = makeItem(mp4);
    QVERIFY(loadAndPlay(makeItem(shortAvi)));
    QVERIFY(shownFrame() >= 0);
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    player->load(first);
    // The recording before is no longer shown: the area is black (its lower
    // half is grey in every picture of ours).
    const QImage area = player->videoWidget()->grab().toImage();
    QCOMPARE(QColor(area.pixel(area.width() / 2, area.height() * 3 / 4)), QColor(Qt::black));
    player->load(second);
    QVERIFY(loaded.wait(kLoadWait));
    QVERIFY(!loaded.wait(1000));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().first().value<TQVideoItem *>(), second);
    QCOMPARE(player->avPlayer()->file(), mp4);
}

void tst_TQPlayer::userStopSuppressesTheEnd()
{
    QVERIFY(loadAndPlay(makeItem(shortAvi)));
    QSignalSpy fullScreen(player, &TQPlayer::cancelFullScreen);
    QSignalSpy userStop(player, &TQPlayer::userStop);
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    window->setEnabled(false);
    panel->stopButton->click();
    QCOMPARE(fullScreen.count(), 1);
    QCOMPARE(userStop.count(), 1);
    QCOMPARE(panel->playButton->toolTip(), QObject::tr("TQSTRING_PLAY"));
    QVERIFY(cleared.wait(5000));
    QVERIFY2(window->isEnabled(), "the library's stop enables the window again");
    QVERIFY2(!ended.wait(1500), "no end after a user stop");
}

void tst_TQPlayer::itemDeleted_data()
{
    QTest::addColumn<bool>("samePath");
    QTest::newRow("same path") << true;
    QTest::newRow("another recording") << false;
}

void tst_TQPlayer::itemDeleted()
{
    QFETCH(bool, samePath);
    QVERIFY(loadAndPlay(makeItem(avi)));
    // The list may hold another item object for the same file.
    TQVideoItem *deleted = makeItem(samePath ? avi : mp4);
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    player->onItemDeleted(deleted);
    if (samePath) {
        QVERIFY(cleared.wait(5000));
        QVERIFY(!player->avPlayer()->isLoaded());
    } else {
        QVERIFY(!cleared.wait(300));
        QVERIFY(player->avPlayer()->isPlaying());
    }
}

void tst_TQPlayer::invalidMediaLeavesPlayerUsable()
{
    TQVideoItem *bad = makeItem(broken);
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    player->load(bad);
    QVERIFY2(loaded.wait(kLoadWait), "the load ends, so the window enables its panels again");
    QCOMPARE(loaded.first().first().value<TQVideoItem *>(), nullptr);
    QVERIFY(!player->avPlayer()->isLoaded());
    QCOMPARE(ended.count(), 0);

    QSignalSpy askList(player, &TQPlayer::tryToPlaySelected);
    player->onPlayOrPause();
    QCOMPARE(askList.count(), 1);

    TQVideoItem *good = makeItem(shortAvi);
    player->load(good);
    QVERIFY(loaded.wait(kLoadWait));
    QCOMPARE(loaded.last().first().value<TQVideoItem *>(), good);
    QVERIFY(ended.wait(kEndWait));
}

void tst_TQPlayer::fileRemovedWhilePlaying()
{
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("20190101_121000.AVI"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(shortAvi, copy));
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    QVERIFY(loadAndPlay(makeItem(copy)));
    QVERIFY(QFile::remove(copy));
    QVERIFY(ended.wait(kEndWait));
    QVERIFY(!ended.wait(800));
    player->stop();
    QVERIFY(!player->avPlayer()->isLoaded());
}

// ------------------------------------------------------------------ seeking

void tst_TQPlayer::seekHoldsTickReports()
{
    QVERIFY(loadAndPlay(makeItem(avi)));
    QVERIFY(waitPosition(300));
    QElapsedTimer clock;
    clock.start();
    qint64 finishedAt = -1;
    QList<QPair<qint64, qint64>> reports; // (when, position)
    connect(player->avPlayer(), &AVPlayer::seekFinished, this, [&] {
        if (finishedAt < 0)
            finishedAt = clock.elapsed();
    });
    connect(player, &TQPlayer::positionChanged, this,
            [&](qlonglong p, qlonglong) { reports.append(qMakePair(clock.elapsed(), qint64(p))); });

    bar->slider->setValue(2500);
    emit bar->slider->sliderPressed(); // a click on the bar
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first().second, qint64(2500));
    QVERIFY(!player->syncActive);
    QTRY_VERIFY_WITH_TIMEOUT(finishedAt >= 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(reports.size() >= 2, 5000);
    // The tick reports again only half a second after the seek finished,
    // and never the place from before the seek.
    QVERIFY2(
        reports.at(1).first - finishedAt >= 450,
        qPrintable(QStringLiteral("reported %1 ms after the seek finished").arg(reports.at(1).first - finishedAt)));
    for (const auto &report : qAsConst(reports))
        QVERIFY2(report.second >= 2000, qPrintable(QStringLiteral("position %1 after the seek").arg(report.second)));
    QVERIFY2(shownFrame() >= 2000 / kFrameMs, "the picture moved to the new place");
}

void tst_TQPlayer::heldSliderIsLeftAlone()
{
    QVERIFY(loadAndPlay(makeItem(avi)));
    bar->slider->setValue(1000);
    emit bar->slider->sliderMoved(1000); // dragging, not released
    QVERIFY(player->sliderHeld);
    QVERIFY(waitPosition(1700));
    QTest::qWait(600); // a tick or more
    QCOMPARE(bar->slider->value(), 1000);
    emit bar->slider->sliderReleased();
    QVERIFY(!player->sliderHeld);
    QTRY_VERIFY_WITH_TIMEOUT(bar->slider->value() > 1500, 3000);
}

void tst_TQPlayer::sliderZeroSeeksToOne()
{
    QVERIFY(loadAndPlay(makeItem(avi)));
    QVERIFY(waitPosition(500));
    player->onPlayOrPause(); // pause
    QVERIFY(player->avPlayer()->isPaused());
    QSignalSpy positions(player, &TQPlayer::positionChanged);
    player->onSliderMove(0);
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.first().at(0).toLongLong(), qlonglong(1));
    QTRY_COMPARE_WITH_TIMEOUT(shownFrame(), 0, 5000);
    QCOMPARE(position(), qint64(0));
}

void tst_TQPlayer::noSeekNearTheEnd()
{
    QVERIFY(loadAndPlay(makeItem(avi)));
    const qint64 duration = player->avPlayer()->duration();
    QSignalSpy finished(player->avPlayer(), &AVPlayer::seekFinished);
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    QVERIFY(waitPosition(duration - 400));
    player->onSliderMove(100);
    player->seekForward();
    QVERIFY(ended.wait(kEndWait));
    QCOMPARE(finished.count(), 0);
}

void tst_TQPlayer::pauseKeepsTheFrameOnScreen_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("every frame a key frame") << avi;
    QTest::newRow("a key frame every second") << mp4;
}

void tst_TQPlayer::pauseKeepsTheFrameOnScreen()
{
    QFETCH(QString, path);
    QVERIFY(loadAndPlay(makeItem(path)));
    QVERIFY(waitPosition(1700));
    QSignalSpy finished(player->avPlayer(), &AVPlayer::seekFinished);
    player->onPlayOrPause();
    const int onScreen = shownFrame();
    QVERIFY2(onScreen > kFps, qPrintable(QStringLiteral("frame %1 at 1.7 s").arg(onScreen)));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toLongLong(), qlonglong(onScreen * kFrameMs));
    QTest::qWait(100);
    QCOMPARE(shownFrame(), onScreen);
    QCOMPARE(position(), qint64(onScreen * kFrameMs));
    QCOMPARE(player->savedPosition, qint64(onScreen * kFrameMs));

    // Resumed, it plays on from there.
    player->onPlayOrPause();
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() > onScreen, 5000);
}

void tst_TQPlayer::stepThenResumeKeepsTheSteppedFrame()
{
    QVERIFY(loadAndPlay(makeItem(mp4)));
    QVERIFY(waitPosition(1300));
    QSignalSpy finished(player->avPlayer(), &AVPlayer::seekFinished);
    player->onPlayOrPause();
    QVERIFY(finished.wait(5000));
    const int first = shownFrame();
    QSignalSpy positions(player, &TQPlayer::positionChanged);
    for (int i = 1; i <= 3; ++i) {
        player->seekForward();
        QCOMPARE(shownFrame(), first + i);
        QCOMPARE(position(), qint64((first + i) * kFrameMs));
        QCOMPARE(positions.last().first().toLongLong(), qlonglong((first + i) * kFrameMs));
        QCOMPARE(bar->slider->value(), (first + i) * kFrameMs);
    }
    QCOMPARE(panel->playButton->toolTip(), QObject::tr("TQSTRING_PLAY"));

    finished.clear();
    player->onPlayOrPause(); // resume: first the stepped frame again, exactly
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toLongLong(), qlonglong((first + 3) * kFrameMs));
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() > first + 3, 5000);
}

void tst_TQPlayer::stepAfterTheEndThenPlay()
{
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    QVERIFY(loadAndPlay(makeItem(shortAvi)));
    QVERIFY(ended.wait(kEndWait));
    player->seekForward(); // nothing runs: no step
    QVERIFY(!player->stepped);
    // Play starts the recording again, with its position reports.
    QSignalSpy positions(player, &TQPlayer::positionChanged);
    player->onPlayOrPause();
    QVERIFY(player->avPlayer()->isPlaying());
    QVERIFY(positions.wait(3000));
}

// --------------------------------------------------------- speed and sound

void tst_TQPlayer::speedSteps_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("badge");
    QTest::newRow("1/4") << 0 << 0.25 << 0 << true << QStringLiteral("1/4x");
    QTest::newRow("1/3") << 1 << double(0.333333f) << 0 << true << QStringLiteral("1/3x");
    QTest::newRow("1/2") << 2 << 0.5 << 0 << true << QStringLiteral("1/2x");
    QTest::newRow("1") << 3 << 1.0 << 0 << false << QStringLiteral("1x");
    QTest::newRow("2") << 4 << 2.0 << 6 << true << QStringLiteral("2x");
    QTest::newRow("3") << 5 << 3.0 << 9 << true << QStringLiteral("3x");
    QTest::newRow("4") << 6 << 4.0 << 12 << true << QStringLiteral("4x");
}

void tst_TQPlayer::speedSteps()
{
    QFETCH(int, index);
    QFETCH(double, speed);
    QFETCH(int, divisor);
    QFETCH(bool, muted);
    QFETCH(QString, badge);
    // From another step, so the release changes something.
    panel->speedSlider->setValue(index == 6 ? 5 : 6);
    emit panel->speedSlider->mouseReleased();
    QTRY_VERIFY(player->avPlayer()->speed() != speed);

    panel->speedSlider->setValue(index);
    emit panel->speedSlider->mouseReleased();
    QTRY_COMPARE(player->avPlayer()->speed(), speed);
    QCOMPARE(player->speed(), speed);
    QCOMPARE(AVPlayer::frameSkipDivisor(), divisor);
    QCOMPARE(player->syncClock->speed(), speed);
    QCOMPARE(player->avPlayer()->audio()->isMute(), muted);
    QCOMPARE(panel->speedBadge->text(), badge);
}

void tst_TQPlayer::speedMovedWithoutRelease()
{
    emit panel->speedSlider->sliderMoved(4);
    QTRY_COMPARE(panel->speedBadge->text(), QStringLiteral("2x"));
    QCOMPARE(player->speed(), 2.0);
    QCOMPARE(player->avPlayer()->speed(), 1.0);
    QCOMPARE(AVPlayer::frameSkipDivisor(), 0);
    // A call that does not come from a slider is ignored.
    player->onSpeedSliderMoved(0);
    QCOMPARE(player->speed(), 2.0);

    // The next start applies the chosen speed, with its frame skipping.
    QVERIFY(loadAndPlay(makeItem(avi)));
    QCOMPARE(player->avPlayer()->speed(), 2.0);
    QCOMPARE(AVPlayer::frameSkipDivisor(), 6);
    QVERIFY(player->avPlayer()->audio()->isMute());
    // A pause runs the library at 1 without skipping; the resume restores 2.
    player->onPlayOrPause();
    QCOMPARE(player->avPlayer()->speed(), 1.0);
    QCOMPARE(AVPlayer::frameSkipDivisor(), 0);
    player->onPlayOrPause();
    QCOMPARE(player->avPlayer()->speed(), 2.0);
    QCOMPARE(AVPlayer::frameSkipDivisor(), 6);
    // A stop goes back to 1 but keeps the choice.
    player->stop();
    QCOMPARE(player->avPlayer()->speed(), 1.0);
    QCOMPARE(player->speed(), 2.0);
}

void tst_TQPlayer::volume_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("10 is the normal level") << 10 << 1.0 << QStringLiteral("1");
    QTest::newRow("0 is silent") << 0 << 0.0 << QStringLiteral("0");
    QTest::newRow("100 amplifies ten times") << 100 << 10.0 << QStringLiteral("10");
    QTest::newRow("55") << 55 << 5.5 << QStringLiteral("5.5");
}

void tst_TQPlayer::volume()
{
    QFETCH(int, value);
    QFETCH(double, volume);
    QFETCH(QString, tooltip);
    panel->volumeSlider->setValue(37);
    panel->volumeSlider->setValue(value);
    QVERIFY(qAbs(player->avPlayer()->audio()->volume() - volume) < 1e-9);
    QCOMPARE(panel->volumeSlider->toolTip(), tooltip);
}

void tst_TQPlayer::volumeEndsUserMute()
{
    panel->muteButton->click();
    QVERIFY(panel->muteButton->isChecked());
    QVERIFY(player->avPlayer()->audio()->isMute());
    panel->volumeSlider->setValue(panel->volumeSlider->value() + 5);
    QVERIFY(!panel->muteButton->isChecked());
    QVERIFY(!player->avPlayer()->audio()->isMute());
}

void tst_TQPlayer::muteWindows()
{
    panel->speedSlider->setValue(4);
    emit panel->speedSlider->mouseReleased();
    QTRY_COMPARE(player->speed(), 2.0);
    QVERIFY(loadAndPlay(makeItem(avi)));
    QVERIFY(player->avPlayer()->audio()->isMute());
    player->onPlayOrPause(); // paused: the library runs at 1
    QCOMPARE(player->avPlayer()->speed(), 1.0);

    panel->muteButton->click(); // mute
    QVERIFY(player->avPlayer()->audio()->isMute());
    player->onUnMuteIfRequired();
    QVERIFY(player->avPlayer()->audio()->isMute());
    panel->muteButton->click(); // unmute: the user's window looks at the library's 1
    QVERIFY(!player->avPlayer()->audio()->isMute());

    player->avPlayer()->audio()->setMute(true);
    player->onUnMuteIfRequired(); // the automatic window looks at the chosen 2
    QVERIFY(player->avPlayer()->audio()->isMute());
}

// ----------------------------------------------------------------- zoom crop

void tst_TQPlayer::cropOptions_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("w");
    QTest::addColumn<float>("h");
    QTest::addColumn<QString>("options");
    QTest::newRow("the middle quarter") << 0.25f << 0.25f << 0.5f << 0.5f
                                        << QStringLiteral("format=pix_fmts=rgb24,crop=960:540:480:270");
    QTest::newRow("the whole area") << 0.0f << 0.0f << 1.0f << 1.0f
                                    << QStringLiteral("format=pix_fmts=rgb24,crop=1920:1080:0:0");
    QTest::newRow("each value clamped") << -0.1f << 0.9f << 1.5f << 0.5f
                                        << QStringLiteral("format=pix_fmts=rgb24,crop=1920:540:0:972");
}

void tst_TQPlayer::cropOptions()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, w);
    QFETCH(float, h);
    QFETCH(QString, options);
    QVERIFY(loadAndPlay(makeItem(bigAvi)));
    emit overlay->ROISelected(x, y, w, h);
    QVERIFY(player->hasROI());
    QCOMPARE(player->cropFilter->options(), options);
    QCOMPARE(player->videoRenderer->outAspectRatioMode(), tqav::VideoAspectRatio);
    emit overlay->ROICleared();
    QVERIFY(!player->hasROI());
    QCOMPARE(player->videoRenderer->outAspectRatioMode(), tqav::CustomAspectRation);
    QCOMPARE(player->videoRenderer->outAspectRatio(), 16.0 / 9.0);
}

void tst_TQPlayer::cropFromDecodedSize()
{
    QVERIFY(loadAndPlay(makeItem(bigAvi)));
    player->onPlayOrPause(); // pause
    QVERIFY(player->avPlayer()->isPaused());
    player->onROISelected(0.25f, 0.25f, 0.5f, 0.5f);
    // Paused, the frame is drawn again through the crop.
    QTRY_COMPARE_WITH_TIMEOUT(player->videoRenderer->videoFrameSize(), QSize(960, 540), 5000);
    // A second zoom is of the decoded picture, not of the cropped one.
    player->onROISelected(0.0f, 0.0f, 0.5f, 0.5f);
    QCOMPARE(player->cropFilter->options(), QStringLiteral("format=pix_fmts=rgb24,crop=960:540:0:0"));
    player->onClearROI();
    QTRY_COMPARE_WITH_TIMEOUT(player->videoRenderer->videoFrameSize(), QSize(1920, 1080), 5000);
}

// ------------------------------------------------------------- frame capture

void tst_TQPlayer::captureWhilePaused()
{
    QVERIFY(loadAndPlay(makeItem(mp4)));
    QVERIFY(waitPosition(1700));
    QSignalSpy finished(player->avPlayer(), &AVPlayer::seekFinished);
    player->onPlayOrPause();
    QVERIFY(finished.wait(5000));
    const int onScreen = shownFrame();
    player->onROISelected(0.25f, 0.25f, 0.5f, 0.5f);
    QTRY_COMPARE_WITH_TIMEOUT(player->videoRenderer->videoFrameSize(), QSize(80, 48), 5000);

    QSignalSpy done(player, &TQPlayer::videoCaptureDone);
    QSignalSpy fullScreen(player, &TQPlayer::cancelFullScreen);
    QVERIFY(player->startCapture());
    QVERIFY2(!player->startCapture(), "one capture at a time");
    QVERIFY(QGuiApplication::overrideCursor());
    QVERIFY2(!player->hasROI(), "a capture ends the zoom");
    QCOMPARE(fullScreen.count(), 1);
    QVERIFY(done.wait(5000));
    QVERIFY(!QGuiApplication::overrideCursor());
    QList<QString> *files = done.first().first().value<QList<QString> *>();
    QCOMPARE(files->size(), 1);
    const QString expected = QStringLiteral("20190101_120100_CH1_%1.jpg").arg(onScreen * kFrameMs / 1000.0, 0, 'f', 3);
    QCOMPARE(QFileInfo(files->first()).fileName(), expected);
    // In a folder of its own inside the temporary folder that no other
    // account may enter: the frame is neither readable there nor can a
    // file be put under its name beforehand.
    const QFileInfo folder(QFileInfo(files->first()).absolutePath());
    QCOMPARE(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY2(folder.isDir() && folder.fileName().startsWith(QStringLiteral("tovarek-capture-")),
             qPrintable(folder.filePath()));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(folder.permissions() & others, QFile::Permissions());
    const QImage image(files->first());
    QCOMPARE(image.size(), QSize(160, 96)); // the whole frame
    QCOMPARE(clips::frameNumber(image), onScreen);

    // Again: one "_CH1_" in the name.
    QVERIFY(player->startCapture());
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 5000);
    files = done.last().first().value<QList<QString> *>();
    QCOMPARE(QFileInfo(files->first()).fileName(), expected);
    QCOMPARE(QFileInfo(files->first()).fileName().count(QStringLiteral("_CH1_")), 1);
    QVERIFY2(QFileInfo(files->first()).absolutePath() != folder.filePath(), "each capture has a folder of its own");
}

void tst_TQPlayer::captureWhilePlaying_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("every frame a key frame") << avi;
    QTest::newRow("a key frame every second") << mp4;
}

void tst_TQPlayer::captureWhilePlaying()
{
    QFETCH(QString, path);
    QVERIFY(loadAndPlay(makeItem(path)));
    QVERIFY(waitPosition(1700));
    QSignalSpy done(player, &TQPlayer::videoCaptureDone);
    QSignalSpy enabled(player, &TQPlayer::enabled);
    QVERIFY(player->startCapture());
    QVERIFY2(player->avPlayer()->isPaused(), "the capture pauses playback");
    QCOMPARE(enabled.count(), 1);
    const int onScreen = shownFrame();
    QVERIFY(onScreen > kFps);
    QVERIFY(done.wait(5000));
    const QList<QString> *files = done.first().first().value<QList<QString> *>();
    QCOMPARE(files->size(), 1);
    QCOMPARE(clips::frameNumber(QImage(files->first())), onScreen);
    QCOMPARE(shownFrame(), onScreen);
    QCOMPARE(position(), qint64(onScreen * kFrameMs));
}

void tst_TQPlayer::captureRefused()
{
    QVERIFY(!player->startCapture());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_TQPlayer::captureTimeOut()
{
    QVERIFY(loadAndPlay(makeItem(avi)));
    QVERIFY(waitPosition(500));
    QSignalSpy finished(player->avPlayer(), &AVPlayer::seekFinished);
    player->onPlayOrPause();
    QVERIFY(finished.wait(5000));
    // A temporary "folder" that is a file: no capture folder can be made in
    // it, so no picture is written. (One that does not exist would not do:
    // Qt then takes the working folder.)
    const QString notAFolder = QDir::temp().filePath(QStringLiteral("not-a-folder"));
    QVERIFY(fixture::writeFile(notAFolder, "x"));
    QSignalSpy done(player, &TQPlayer::videoCaptureDone);
    {
        const fixture::ScopedEnv file("TMPDIR", QFile::encodeName(notAFolder));
        QVERIFY(player->startCapture());
        window->setEnabled(false); // as the control panel does
        // The wait cursor stays until the time-out gives the capture up.
        QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 4000);
    }
    QVERIFY(window->isEnabled());
    QCOMPARE(done.count(), 0);
    QVERIFY(QFile::remove(notAFolder));
    QVERIFY2(player->startCapture(), "a new capture may start after the time-out");
    QVERIFY(done.wait(5000));
}

void tst_TQPlayer::captureGivenUpDoesNotFireLater()
{
    QVERIFY(loadAndPlay(makeItem(avi)));
    QVERIFY(waitPosition(300));
    QSignalSpy done(player, &TQPlayer::videoCaptureDone);
    QVERIFY(player->startCapture()); // pauses
    player->onPlayOrPause(); // and the user plays on at once
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 4000);
    player->onPlayOrPause(); // a later pause
    QVERIFY2(!done.wait(1200), "the given-up capture stays given up");
}

// --------------------------------------------------------------- fast clicks

void tst_TQPlayer::fastClicking_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("seed");
    // p play/pause, s stop, u user stop, f frame step, k slider click,
    // m slider drag, r slider release, v speed change, c capture,
    // a/b/o/x load a recording (AVI, MP4, late-starting MP4, broken),
    // z zoom, q clear zoom, d the playing item deleted, w a short wait.
    QTest::newRow("load while loading") << QStringLiteral("abobaxab") << 0;
    QTest::newRow("stop during load") << QStringLiteral("asbsasxsap") << 0;
    QTest::newRow("capture while seeking") << QStringLiteral("awwwkckmcrwwc") << 0;
    QTest::newRow("speed during seek") << QStringLiteral("bwwwkvmvmvrvwpvp") << 0;
    QTest::newRow("step and resume") << QStringLiteral("awwwpfffpfpfwp") << 0;
    QTest::newRow("zoom and capture") << QStringLiteral("awwwzcqzpzqcs") << 0;
    QTest::newRow("delete while loading") << QStringLiteral("adbwdwpp") << 0;
    for (int seed = 1; seed <= 4; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << QString() << seed;
}

void tst_TQPlayer::fastClicking()
{
    QFETCH(QString, script);
    QFETCH(int, seed);
    const QString ops = QStringLiteral("psufkmrvcabozqdw");
    if (script.isEmpty()) {
        QRandomGenerator random {quint32(seed)};
        for (int i = 0; i < 80; ++i)
            script += ops.at(random.bounded(ops.size()));
    }
    QRandomGenerator random {quint32(seed) + 100};
    TQVideoItem *aviItem = makeItem(avi);
    TQVideoItem *mp4Item = makeItem(mp4);
    TQVideoItem *offsetItem = makeItem(offsetMp4);
    TQVideoItem *brokenItem = makeItem(broken);
    for (const QChar op : qAsConst(script)) {
        switch (op.toLatin1()) {
        case 'p':
            player->onPlayOrPause();
            break;
        case 's':
            player->stop();
            break;
        case 'u':
            player->onUserStop();
            break;
        case 'f':
            player->seekForward();
            break;
        case 'k':
            bar->slider->setValue(random.bounded(3000));
            emit bar->slider->sliderPressed();
            break;
        case 'm':
            bar->slider->setValue(random.bounded(3000));
            emit bar->slider->sliderMoved(bar->slider->value());
            break;
        case 'r':
            emit bar->slider->sliderReleased();
            break;
        case 'v':
            panel->speedSlider->setValue(random.bounded(7));
            emit panel->speedSlider->mouseReleased();
            break;
        case 'c':
            player->startCapture();
            break;
        case 'a':
            player->load(aviItem);
            break;
        case 'b':
            player->load(mp4Item);
            break;
        case 'o':
            player->load(offsetItem);
            break;
        case 'x':
            player->load(brokenItem);
            break;
        case 'z':
            emit overlay->ROISelected(0.1f, 0.2f, 0.5f, 0.4f);
            break;
        case 'q':
            emit overlay->ROICleared();
            break;
        case 'd':
            if (player->currentItem)
                player->onItemDeleted(player->currentItem);
            break;
        case 'w':
            QTest::qWait(200);
            break;
        }
        QTest::qWait(random.bounded(40));
    }

    // Whatever happened, the player answers as usual afterwards.
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    player->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!cleared.isEmpty(), 5000);
    QVERIFY(!player->avPlayer()->isLoaded());
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 4000);
    panel->speedSlider->setValue(3);
    emit panel->speedSlider->mouseReleased();
    QTRY_COMPARE(player->avPlayer()->speed(), 1.0);

    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(player, &TQPlayer::onNatualEnd);
    TQVideoItem *last = makeItem(shortAvi);
    player->load(last);
    QVERIFY(loaded.wait(kLoadWait));
    QCOMPARE(loaded.last().first().value<TQVideoItem *>(), last);
    QVERIFY(ended.wait(kEndWait));
    QVERIFY(!ended.wait(800));
}

QTEST_MAIN(tst_TQPlayer)
#include "tst_tq_player.moc"
