#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "media/video_capture.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

#include "media_clips.h"
#include "recording_renderer.h"

using namespace tqav;
using clips::RecordingRenderer;

// The viewer's player controller drives the library through one fixed set of
// calls and relies on the values and the order of the signals that come
// back. This test makes those calls in the controller's order, with its two
// clocks, and checks what it reads after each.

namespace {

constexpr int kFrames = 150; // 6 s at 25 frames per second, every frame a key frame
constexpr int kFrameMs = 40;
constexpr int kLongWait = 20000;

} // namespace

class tst_ControllerCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playPauseStepResumeStop();
    void endOfRecordingThenTheNext();

private:
    QTemporaryDir dir;
    QString first;
    QString second;
    QString third;
};

void tst_ControllerCalls::initTestCase()
{
    QVERIFY2(dir.isValid(), "the clips need a temporary folder");
    TQ_REQUIRE_TOOL("ffmpeg", "the test recordings are made with it");
    QString error;
    clips::ClipSpec clip;
    clip.frames = kFrames;
    first = clips::makeClip(dir.path(), QStringLiteral("20190101_120000.AVI"), clip, &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    clip.frames = 25;
    second = clips::makeClip(dir.path(), QStringLiteral("20190101_120100.AVI"), clip, &error);
    QVERIFY2(!second.isEmpty(), qPrintable(error));
    third = clips::makeClip(dir.path(), QStringLiteral("20190101_120200.AVI"), clip, &error);
    QVERIFY2(!third.isEmpty(), qPrintable(error));
}

void tst_ControllerCalls::cleanup()
{
    AVPlayer::setFrameSkipDivisor(0);
}

void tst_ControllerCalls::playPauseStepResumeStop()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    // Construction, in the controller's order.
    AVClock sync;
    sync.setClockType(AVClock::ExternalClock);
    AVPlayer player;
    player.setRelativeTimeMode(false);
    player.masterClock()->setClockAuto(false);
    player.masterClock()->setClockType(AVClock::ExternalClock);
    player.setSeekType(KeyFrameSeek);
    renderer.attachTo(player);
    QStringList events;
    connect(&player, &AVPlayer::started, this, [&] { events << QStringLiteral("started"); });
    connect(&player, &AVPlayer::stopped, this, [&] { events << QStringLiteral("stopped"); });
    connect(&player, &AVPlayer::mediaStatusChanged, this,
            [&](MediaStatus s) { events << QStringLiteral("status %1").arg(int(s)); });
    QSignalSpy finished(&player, &AVPlayer::seekFinished);

    // load: stop (nothing plays: no stopped() to wait for), file, load.
    QVERIFY(!player.isPlaying());
    player.stop();
    player.setFile(first);
    player.load();
    QTRY_VERIFY_WITH_TIMEOUT(player.mediaStatus() == LoadedMedia, kLongWait);
    QCOMPARE(events,
             (QStringList {QStringLiteral("status %1").arg(int(LoadingMedia)),
                           QStringLiteral("status %1").arg(int(LoadedMedia))}));
    events.clear();

    // Start from idle: its clock from 0, the speed, play, the slider's range.
    sync.reset();
    sync.setClockAuto(false);
    player.setSpeed(1.0);
    AVPlayer::setFrameSkipDivisor(0);
    sync.setSpeed(1.0);
    player.audio()->setMute(true);
    player.play();
    QVERIFY2(player.isPlaying() && player.state() == AVPlayer::PlayingState, "play() plays at once");
    QVERIFY2(events.isEmpty(), "started() comes queued, after play() returned");
    QVERIFY2(qAbs(player.mediaStopPosition() - kFrames * kFrameMs) <= 100,
             qPrintable(QStringLiteral("end %1 ms").arg(player.mediaStopPosition())));
    QCOMPARE(player.duration(), player.mediaStopPosition()); // this file starts at 0
    sync.start();
    // The 500 ms tick feeds the master clock from the controller's clock.
    QTimer tick;
    tick.setInterval(500);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (sync.isActive())
            player.masterClock()->updateExternalClock(sync);
    });
    tick.start();
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("started")), kLongWait);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 600, kLongWait);

    // Pause: both clocks stop, then a key-frame seek to the paused place.
    tick.stop();
    player.pause(true);
    sync.pause(true);
    const qint64 saved = player.position();
    player.seek(saved);
    QVERIFY(finished.wait(kLongWait));
    const qint64 shown = finished.last().at(0).toLongLong();
    QVERIFY2(qAbs(shown - saved) <= kFrameMs,
             qPrintable(QStringLiteral("paused at %1 ms, the seek showed %2 ms").arg(saved).arg(shown)));
    QVERIFY2(!player.hasPendingSeek(), "the finished seek was the only one queued");
    QCOMPARE(player.position(), shown); // the master clock took the frame's time first
    sync.updateExternalClock(shown);
    QTRY_COMPARE_WITH_TIMEOUT(renderer.lastNumber(), int(shown / kFrameMs), kLongWait);

    // The next-frame button: the position read right after the step is the
    // next frame's, and stays while paused.
    for (int step = 1; step <= 3; ++step) {
        player.stepForward();
        QCOMPARE(player.position(), shown + step * kFrameMs);
        QCOMPARE(renderer.lastNumber(), int(shown / kFrameMs) + step);
        sync.updateExternalClock(player.position());
        sync.pause(true);
    }
    QVERIFY(player.isPaused());
    const qint64 stepped = player.position();

    // Resume after a step: seek to the position, speed 2 with divisor 6.
    player.pause(false);
    sync.pause(false);
    finished.clear();
    player.seek(player.position());
    QVERIFY(finished.wait(kLongWait));
    QVERIFY2(qAbs(finished.last().at(0).toLongLong() - stepped) <= kFrameMs,
             qPrintable(QStringLiteral("resumed at %1 ms, the seek showed %2 ms")
                            .arg(stepped)
                            .arg(finished.last().at(0).toLongLong())));
    sync.updateExternalClock(finished.last().at(0).toLongLong());
    player.setSpeed(2.0);
    AVPlayer::setFrameSkipDivisor(6);
    sync.setSpeed(2.0);
    QCOMPARE(player.speed(), 2.0);
    tick.start();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= stepped + 600, kLongWait);
    QVERIFY2(player.position() < player.duration(), "still playing before the end");

    // stop(): it was playing, so stopped() follows, later and once; the file
    // stays loaded and the speed goes back to 1 for the next start.
    events.clear();
    player.stop();
    sync.reset();
    player.setSpeed(1.0);
    AVPlayer::setFrameSkipDivisor(0);
    tick.stop();
    QVERIFY(!player.isPlaying());
    QVERIFY2(!events.contains(QStringLiteral("stopped")), "stopped() comes queued");
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("stopped")), kLongWait);
    QVERIFY2(!QTest::qWaitFor([&] { return events.count(QStringLiteral("stopped")) > 1; }, 300),
             "one stopped() per stop");
    QVERIFY(player.isLoaded());
    QCOMPARE(player.videoCapture()->captureName(), QStringLiteral("20190101_120000"));
}

void tst_ControllerCalls::endOfRecordingThenTheNext()
{
    // At the end: EndOfMedia, then stopped(); the controller's handler of
    // EndOfMedia opens the next recording at once, and that load must not
    // be undone by the stopped() that follows.
    RecordingRenderer renderer;
    AVPlayer player;
    player.setRelativeTimeMode(false);
    player.setSeekType(KeyFrameSeek);
    renderer.attachTo(player);
    QStringList events;
    bool playingWhenEnded = true;
    connect(&player, &AVPlayer::stopped, this, [&] { events << QStringLiteral("stopped"); });
    connect(&player, &AVPlayer::mediaStatusChanged, this, [&](MediaStatus s) {
        events << QStringLiteral("status %1").arg(int(s));
        if (s == EndOfMedia && player.file() == second) {
            playingWhenEnded = player.isPlaying(); // the controller's stop() would wait for stopped()
            player.setFile(third);
            player.load();
        } else if (s == LoadedMedia) {
            player.play();
        }
    });
    player.setFile(second);
    player.load();
    const auto status = [](MediaStatus s) { return QStringLiteral("status %1").arg(int(s)); };
    QTRY_VERIFY_WITH_TIMEOUT(events.count(status(EndOfMedia)) == 2 && events.last() == QStringLiteral("stopped"),
                             kLongWait);
    QVERIFY2(!playingWhenEnded, "at EndOfMedia the player no longer plays");
    QCOMPARE(
        events,
        (QStringList {status(LoadingMedia), status(LoadedMedia), status(EndOfMedia), status(LoadingMedia),
                      QStringLiteral("stopped"), status(LoadedMedia), status(EndOfMedia), QStringLiteral("stopped")}));
    QCOMPARE(renderer.lastNumber(), 24);
    QCOMPARE(player.file(), third);
}

QTEST_GUILESS_MAIN(tst_ControllerCalls)
#include "tst_controller_calls.moc"
