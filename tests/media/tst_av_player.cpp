#include <atomic>
#include <memory>
#include <mutex>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "media/filter.h"
#include "media/lib_av_filter.h"
#include "media/video_capture.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

#include "media_clips.h"
#include "recording_renderer.h"

using namespace tqav;
using clips::RecordingRenderer;
using clips::Shown;

namespace {

constexpr int kFrames = 50; // every clip: 2 s at 25 frames per second
constexpr int kFrameMs = 40;
constexpr int kLongWait = 20000;
// The player drops a frame that comes more than this behind the master clock.
constexpr double kLateSeconds = 0.5;

// Counts the frames passing the filter stage and leaves them as they are.
class CountingFilter : public Filter
{
public:
    explicit CountingFilter(QObject *parent = nullptr)
        : Filter(parent)
    { }
    std::atomic<int> calls {0};

protected:
    VideoFrame process(const VideoFrame &in) override
    {
        ++calls;
        return in;
    }
};

// Notes every frame passing the filter stage, with the master clock at that
// moment, and leaves it as it is.
class FrameWatch : public Filter
{
public:
    struct Seen {
        int number;
        double clock; // seconds
    };

    explicit FrameWatch(const AVClock *clock, QObject *parent = nullptr)
        : Filter(parent)
        , clock(clock)
    { }
    QVector<Seen> seen() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.clear();
    }

protected:
    VideoFrame process(const VideoFrame &in) override
    {
        const Seen s {int(in.timestamp() / kFrameMs), clock->value()};
        std::lock_guard<std::mutex> lock(mutex);
        frames.append(s);
        return in;
    }

private:
    const AVClock *clock;
    mutable std::mutex mutex;
    QVector<Seen> frames;
};

// Empty when `shown` is what a frame rule expects, else what is wrong. A
// busy machine can make the player drop an expected frame as late (more than
// kLateSeconds behind the master clock); how busy is not the player's fault,
// so such a frame may be missing, and only such a frame. The watch tells which
// those may be: the player decided on a frame before the next one passed the
// filter stage, so the clock read there is at least the clock it decided by.
QString shownAsExpected(const QList<int> &shown, const QList<int> &expected, const QVector<FrameWatch::Seen> &seen)
{
    int next = 0;
    for (int number : shown) {
        while (next < expected.size() && expected.at(next) != number)
            ++next;
        if (next == expected.size())
            return QStringLiteral("frame %1 shown against the rule or out of order").arg(number);
        ++next;
    }
    for (int number : expected) {
        if (shown.contains(number))
            continue;
        int i = 0;
        while (i < seen.size() && seen.at(i).number != number)
            ++i;
        if (i == seen.size())
            return QStringLiteral("frame %1 never reached the filter stage").arg(number);
        if (i + 1 == seen.size())
            continue; // the last frame: nothing after it bounds the clock
        const double behind = seen.at(i + 1).clock - number * kFrameMs / 1000.0;
        if (behind <= kLateSeconds)
            return QStringLiteral("frame %1 is missing but was not late: by the next frame the clock was %2 s past it")
                .arg(number)
                .arg(behind);
    }
    return QString();
}

QList<int> statuses(const QSignalSpy &spy)
{
    QList<int> result;
    for (const QList<QVariant> &args : spy)
        result.append(args.at(0).value<MediaStatus>());
    return result;
}

} // namespace

class tst_AVPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadReportsStatusInOrder_data();
    void loadReportsStatusInOrder();
    void invalidFileNeverLoads_data();
    void invalidFileNeverLoads();
    void playsEveryFrameToTheEnd_data();
    void playsEveryFrameToTheEnd();
    void truncatedRecordingPlaysToWhereItsDataEnds();
    void pauseResumeStop();
    void stopFromAnyState_data();
    void stopFromAnyState();
    void loadAnotherFileWhilePlaying();
    void destroyWhileBusy_data();
    void destroyWhileBusy();
    void keyFrameSeekShowsTheKeyFrame_data();
    void keyFrameSeekShowsTheKeyFrame();
    void burstOfSeeksEndsOnTheLast_data();
    void burstOfSeeksEndsOnTheLast();
    void seekWhileStoppedIsIgnored();
    void stepForwardShowsTheNextFrame();
    void frameSkipShowsOneFrameInN_data();
    void frameSkipShowsOneFrameInN();
    void frameSkipNeverDropsASeekTarget();
    void cropFilterChangesTheDeliveredSize();
    void externalClockDrivesPlayback_data();
    void externalClockDrivesPlayback();
    void relativeTimeMode();
    void pausedPositionIsTheFrameOnScreen();
    void accurateSeekToTheShownFrameKeepsIt();
    void unloadLeavesNothingLoaded_data();
    void unloadLeavesNothingLoaded();
    void decodedFrameSizeIsBeforeTheFilters();
    void pausedKeyFrameSeekThenStepOrResume_data();
    void stepRightAfterASeek_data();
    void stepRightAfterASeek();
    void pausedKeyFrameSeekThenStepOrResume();
    void soundOnlyRecording();
    void silentSinkWithoutSoundDevice_data();
    void silentSinkWithoutSoundDevice();

private:
    QString clip(const QString &name) const;
    bool loadAndWait(AVPlayer &player, const QString &path);
    bool playToEnd(AVPlayer &player, qint64 *elapsedMs = nullptr);

    QTemporaryDir dir;
    QString avi;
    QString mp4;
    QString ts;
};

void tst_AVPlayer::initTestCase()
{
    QVERIFY2(dir.isValid(), "the clips need a temporary folder");
    // No sound server for this process, before Qt Multimedia first looks for
    // one: the sound goes to the silent sink on every machine, not to
    // whatever server a desktop or another test runs.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("no-sound-server"))));
    TQ_REQUIRE_TOOL("ffmpeg", "the test recordings are made with it");
    QString error;
    clips::ClipSpec recording;
    recording.frames = kFrames;
    recording.kind = clips::Kind::MjpegPcmAvi;
    avi = clips::makeClip(dir.path(), QStringLiteral("clip.avi"), recording, &error);
    QVERIFY2(!avi.isEmpty(), qPrintable(error));
    recording.kind = clips::Kind::H264AacMp4;
    recording.gop = 10;
    mp4 = clips::makeClip(dir.path(), QStringLiteral("clip.mp4"), recording, &error);
    QVERIFY2(!mp4.isEmpty(), qPrintable(error));
}

void tst_AVPlayer::init()
{
    AVPlayer::setFrameSkipDivisor(0);
}

void tst_AVPlayer::cleanup()
{
    // One value for the whole process: leave it as the next test expects.
    AVPlayer::setFrameSkipDivisor(0);
}

QString tst_AVPlayer::clip(const QString &name) const
{
    return name == QLatin1String("avi") ? avi : mp4;
}

bool tst_AVPlayer::loadAndWait(AVPlayer &player, const QString &path)
{
    player.setFile(path);
    if (!player.load())
        return false;
    return QTest::qWaitFor([&] { return player.mediaStatus() != LoadingMedia; }, kLongWait)
        && player.mediaStatus() == LoadedMedia;
}

bool tst_AVPlayer::playToEnd(AVPlayer &player, qint64 *elapsedMs)
{
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QElapsedTimer timer;
    timer.start();
    player.play();
    const bool ok = stopped.wait(kLongWait);
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return ok && player.mediaStatus() == EndOfMedia;
}

void tst_AVPlayer::loadReportsStatusInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("avi") << QStringLiteral("avi");
    QTest::newRow("mp4") << QStringLiteral("mp4");
}

void tst_AVPlayer::loadReportsStatusInOrder()
{
    QFETCH(QString, name);
    AVPlayer player;
    QSignalSpy status(&player, &AVPlayer::mediaStatusChanged);
    QVERIFY(status.isValid());
    QVERIFY2(!player.load(), "load without a file does nothing");
    player.setFile(clip(name));
    QVERIFY(player.load());
    QCOMPARE(player.mediaStatus(), LoadingMedia);
    QVERIFY2(!player.isLoaded(), "loading is asynchronous");
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), LoadedMedia, kLongWait);
    QCOMPARE(statuses(status), (QList<int> {LoadingMedia, LoadedMedia}));
    QVERIFY(player.isLoaded());
    QVERIFY2(!player.isPlaying(), "loading alone does not play");
    QCOMPARE(player.state(), AVPlayer::StoppedState);
    QVERIFY2(qAbs(player.duration() - kFrames * kFrameMs) <= 100,
             qPrintable(QStringLiteral("duration %1 ms").arg(player.duration())));
    QCOMPARE(player.mediaStopPosition() - player.mediaStartPosition(), player.duration());
}

void tst_AVPlayer::invalidFileNeverLoads_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("zero bytes") << QStringLiteral("empty.avi") << QByteArray() << true;
    QTest::newRow("text renamed avi") << QStringLiteral("notes.avi")
                                      << QByteArray("This is a shopping list, not a recording.\n").repeated(50) << true;
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + (i >> 3) * 104729) & 0xff);
    QTest::newRow("noise renamed mp4") << QStringLiteral("noise.mp4") << noise << true;
    QTest::newRow("missing") << QStringLiteral("missing.avi") << QByteArray() << false;
    QTest::newRow("mp4 cut before its index") << QStringLiteral("cut.mp4") << QByteArray() << false;
    QTest::newRow("RIFF header only") << QStringLiteral("header.avi")
                                      << QByteArray("RIFF\x10\0\0\0AVI LIST\x04\0\0\0hdrl", 24) << true;
}

void tst_AVPlayer::invalidFileNeverLoads()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    const QString path = dir.filePath(fileName);
    if (create)
        QVERIFY2(fixture::writeFile(path, content), "writing the fixture");
    if (fileName == QLatin1String("cut.mp4")) {
        // ffmpeg writes the sample index at the end: cut, nothing is playable.
        const QByteArray whole = fixture::readFile(mp4);
        QVERIFY2(fixture::writeFile(path, whole.left(whole.size() / 2)), "writing the cut MP4");
    }

    AVPlayer player;
    QSignalSpy status(&player, &AVPlayer::mediaStatusChanged);
    QSignalSpy started(&player, &AVPlayer::started);
    player.setFile(path);
    QVERIFY(player.load());
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), InvalidMedia, kLongWait);
    QVERIFY2(!statuses(status).contains(LoadedMedia), "a file FFmpeg cannot open never reports LoadedMedia");
    QVERIFY(!player.isLoaded());

    // Play tries the load again and fails the same way.
    status.clear();
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), InvalidMedia, kLongWait);
    QVERIFY(!statuses(status).contains(LoadedMedia));
    QCOMPARE(started.count(), 0);
    QVERIFY(!player.isPlaying());
}

void tst_AVPlayer::playsEveryFrameToTheEnd_data()
{
    loadReportsStatusInOrder_data();
}

void tst_AVPlayer::playsEveryFrameToTheEnd()
{
    QFETCH(QString, name);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    FrameWatch watch(player.masterClock());
    QVERIFY(watch.installTo(&player));
    QStringList events;
    connect(&player, &AVPlayer::started, this, [&] { events << QStringLiteral("started"); });
    connect(&player, &AVPlayer::stopped, this, [&] { events << QStringLiteral("stopped"); });
    connect(&player, &AVPlayer::mediaStatusChanged, this, [&](MediaStatus s) {
        if (s == EndOfMedia)
            events << QStringLiteral("EndOfMedia");
    });
    QVERIFY(loadAndWait(player, clip(name)));
    qint64 elapsed = 0;
    QVERIFY2(playToEnd(player, &elapsed), "the recording plays to its end");

    QCOMPARE(events,
             (QStringList {QStringLiteral("started"), QStringLiteral("EndOfMedia"), QStringLiteral("stopped")}));
    QList<int> expected;
    for (int i = 0; i < kFrames; ++i)
        expected << i;
    QString wrong = shownAsExpected(renderer.numbers(), expected, watch.seen());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY2(elapsed >= kFrames * kFrameMs - 200,
             qPrintable(QStringLiteral("2 s of video played in %1 ms: not paced by the clock").arg(elapsed)));
    // Every frame waited for its time on the master clock. (How late a busy
    // machine shows it is not asserted.)
    for (const Shown &s : renderer.frames()) {
        QVERIFY2(s.clockMs >= s.timestamp - 2,
                 qPrintable(QStringLiteral("frame %1 at %2 ms shown at clock %3 ms")
                                .arg(s.number)
                                .arg(s.timestamp)
                                .arg(s.clockMs)));
        QCOMPARE(s.timestamp, qint64(s.number) * kFrameMs);
    }
    QCOMPARE(player.state(), AVPlayer::StoppedState);
    QVERIFY(!player.isPlaying());
    QVERIFY2(player.isLoaded(), "the file stays loaded after its end, so play starts it again");
    QCOMPARE(player.videoCapture()->captureName(), QStringLiteral("clip"));

    // A second run of the loaded file reports its end as well.
    events.clear();
    renderer.clear();
    watch.clear();
    QVERIFY2(playToEnd(player), "the second run plays to its end");
    QCOMPARE(events,
             (QStringList {QStringLiteral("started"), QStringLiteral("EndOfMedia"), QStringLiteral("stopped")}));
    wrong = shownAsExpected(renderer.numbers(), expected, watch.seen());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_AVPlayer::truncatedRecordingPlaysToWhereItsDataEnds()
{
    const QByteArray whole = fixture::readFile(avi);
    QVERIFY2(!whole.isEmpty(), "reading the clip");
    const QString cut = dir.filePath(QStringLiteral("cut.avi"));
    QVERIFY(fixture::writeFile(cut, whole.left(whole.size() * 6 / 10)));

    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    FrameWatch watch(player.masterClock());
    QVERIFY(watch.installTo(&player));
    QSignalSpy status(&player, &AVPlayer::mediaStatusChanged);
    QVERIFY(loadAndWait(player, cut));
    QVERIFY2(playToEnd(player), "a cut recording ends with EndOfMedia and stopped()");
    // Every frame up to the cut, one after the other.
    const QVector<FrameWatch::Seen> seen = watch.seen();
    QVERIFY2(seen.size() >= 10, qPrintable(QStringLiteral("%1 frames decoded").arg(seen.size())));
    QVERIFY2(seen.size() < kFrames, "the frames after the cut cannot be there");
    QList<int> expected;
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen.at(i).number, i);
        expected << i;
    }
    const QString wrong = shownAsExpected(renderer.numbers(), expected, seen);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(statuses(status).last(), int(EndOfMedia));
}

void tst_AVPlayer::pauseResumeStop()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QSignalSpy paused(&player, &AVPlayer::paused);
    QVERIFY(loadAndWait(player, mp4));
    player.play();
    QCOMPARE(player.state(), AVPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 5, kLongWait);

    player.pause(true);
    QVERIFY(player.isPaused());
    QVERIFY2(player.isPlaying(), "paused still counts as playing");
    QCOMPARE(player.state(), AVPlayer::PausedState);
    QCOMPARE(paused.count(), 1);
    const int count = renderer.count();
    const qint64 position = player.position();
    QVERIFY2(!QTest::qWaitFor([&] { return renderer.count() > count + 1; }, 400), "frames go on while paused");
    QCOMPARE(player.position(), position);

    player.pause(false);
    QCOMPARE(player.state(), AVPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= count + 3, kLongWait);
    QVERIFY2(player.position() > position, "the position moves on after resume");

    player.stop();
    QCOMPARE(player.state(), AVPlayer::StoppedState);
    QVERIFY(!player.isPlaying());
    QVERIFY(stopped.wait(kLongWait));
    const int afterStop = renderer.count();
    QVERIFY2(!QTest::qWaitFor([&] { return renderer.count() > afterStop; }, 200), "frames after stop");
    QCOMPARE(stopped.count(), 1);
}

void tst_AVPlayer::stopFromAnyState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("stoppedSignals");
    QTest::newRow("idle") << QStringLiteral("idle") << 0;
    QTest::newRow("loading") << QStringLiteral("loading") << 0;
    QTest::newRow("loaded") << QStringLiteral("loaded") << 0;
    QTest::newRow("playing") << QStringLiteral("playing") << 1;
    QTest::newRow("paused") << QStringLiteral("paused") << 1;
    QTest::newRow("seeking") << QStringLiteral("seeking") << 1;
    QTest::newRow("ended") << QStringLiteral("ended") << 0;
}

void tst_AVPlayer::stopFromAnyState()
{
    QFETCH(QString, state);
    QFETCH(int, stoppedSignals);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    if (state == QLatin1String("loading")) {
        player.setFile(mp4);
        player.load();
    } else if (state != QLatin1String("idle")) {
        QVERIFY(loadAndWait(player, mp4));
    }
    if (state == QLatin1String("playing") || state == QLatin1String("paused") || state == QLatin1String("seeking")) {
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
        if (state == QLatin1String("paused"))
            player.pause(true);
        if (state == QLatin1String("seeking"))
            player.seek(1500);
    }
    if (state == QLatin1String("ended"))
        QVERIFY(playToEnd(player));

    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QSignalSpy status(&player, &AVPlayer::mediaStatusChanged);
    player.stop();
    QCOMPARE(player.state(), AVPlayer::StoppedState);
    QVERIFY(!player.isPlaying());
    if (stoppedSignals)
        QVERIFY(stopped.wait(kLongWait));
    else
        QVERIFY2(!stopped.wait(200), "stopped() only when something was playing");
    QCOMPARE(stopped.count(), stoppedSignals);
    if (state == QLatin1String("loading"))
        QVERIFY2(!statuses(status).contains(LoadedMedia), "a stopped load does not report LoadedMedia later");
    player.stop(); // twice is harmless
    QCOMPARE(player.state(), AVPlayer::StoppedState);
}

void tst_AVPlayer::loadAnotherFileWhilePlaying()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QSignalSpy started(&player, &AVPlayer::started);
    QVERIFY(loadAndWait(player, avi));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);

    QVERIFY(loadAndWait(player, mp4));
    QVERIFY2(!player.isPlaying(), "a new load ends the old playback");
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, kLongWait);
    renderer.clear();
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    QCOMPARE(renderer.frames().first().number, 0);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, kLongWait);
    QCOMPARE(player.videoCapture()->captureName(), QStringLiteral("clip"));
}

void tst_AVPlayer::destroyWhileBusy_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("loading") << QStringLiteral("loading");
    QTest::newRow("playing") << QStringLiteral("playing");
    QTest::newRow("paused") << QStringLiteral("paused");
    QTest::newRow("seeking") << QStringLiteral("seeking");
    QTest::newRow("stepping") << QStringLiteral("stepping");
}

void tst_AVPlayer::destroyWhileBusy()
{
    QFETCH(QString, state);
    RecordingRenderer renderer;
    auto player = std::make_unique<AVPlayer>();
    player->setRenderer(&renderer);
    // A filter that is the player's child, as the zoom's crop is: it goes
    // after the player and must not reach back into it.
    auto *filter = new CountingFilter(player.get());
    QVERIFY(filter->installTo(player.get()));
    if (state == QLatin1String("loading")) {
        player->setFile(mp4);
        player->load();
    } else {
        QVERIFY(loadAndWait(*player, mp4));
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
        if (state == QLatin1String("paused"))
            player->pause(true);
        else if (state == QLatin1String("seeking"))
            player->seek(1200);
        else if (state == QLatin1String("stepping"))
            player->stepForward();
    }
    player.reset();
    const int count = renderer.count();
    QVERIFY2(!QTest::qWaitFor([&] { return renderer.count() > count; }, 200),
             "a destroyed player still delivers frames");
}

void tst_AVPlayer::keyFrameSeekShowsTheKeyFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("seekType");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<int>("expectedFrame");

    // The AVI holds only key frames; the MP4 has one every 10 frames (400 ms).
    QTest::newRow("avi paused") << QStringLiteral("avi") << true << int(KeyFrameSeek) << qint64(1000) << 25;
    QTest::newRow("avi playing") << QStringLiteral("avi") << false << int(KeyFrameSeek) << qint64(1480) << 37;
    QTest::newRow("avi back to start") << QStringLiteral("avi") << true << int(KeyFrameSeek) << qint64(0) << 0;
    QTest::newRow("mp4 paused") << QStringLiteral("mp4") << true << int(KeyFrameSeek) << qint64(1000) << 20;
    QTest::newRow("mp4 paused on key") << QStringLiteral("mp4") << true << int(KeyFrameSeek) << qint64(1200) << 30;
    QTest::newRow("mp4 playing") << QStringLiteral("mp4") << false << int(KeyFrameSeek) << qint64(1190) << 20;
    QTest::newRow("mp4 accurate") << QStringLiteral("mp4") << true << int(AccurateSeek) << qint64(1000) << 25;
}

void tst_AVPlayer::keyFrameSeekShowsTheKeyFrame()
{
    QFETCH(QString, name);
    QFETCH(bool, paused);
    QFETCH(int, seekType);
    QFETCH(qint64, target);
    QFETCH(int, expectedFrame);

    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    player.setRelativeTimeMode(false);
    renderer.attachTo(player);
    FrameWatch watch(player.masterClock());
    QVERIFY(watch.installTo(&player));
    player.setSeekType(SeekType(seekType));
    QVERIFY(loadAndWait(player, clip(name)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    if (paused)
        player.pause(true);

    // What the signal's receiver sees: the clock must already show the frame.
    double clockAtSignal = -1.0;
    int frameAtSignal = -2;
    bool pendingAtSignal = true;
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    connect(&player, &AVPlayer::seekFinished, this, [&] {
        clockAtSignal = player.masterClock()->value();
        frameAtSignal = renderer.lastNumber();
        pendingAtSignal = player.hasPendingSeek();
    });
    renderer.clear();
    watch.clear();
    player.seek(target);
    QVERIFY2(finished.wait(kLongWait), "seekFinished");
    const qint64 frameMs = qint64(expectedFrame) * kFrameMs;
    QCOMPARE(finished.at(0).at(0).toLongLong(), frameMs);
    QCOMPARE(frameAtSignal, expectedFrame);
    QVERIFY(!pendingAtSignal);
    // A frame already on its way when the seek came may arrive before it.
    const QList<int> numbers = renderer.numbers();
    const int landed = numbers.indexOf(expectedFrame);
    QVERIFY2(landed >= 0 && landed <= 1, "the first frame after the seek is the one it landed on");
    if (paused) {
        QCOMPARE(clockAtSignal, frameMs / 1000.0);
        QCOMPARE(player.position(), frameMs);
        QVERIFY2(!QTest::qWaitFor([&] { return renderer.count() > landed + 1; }, 200), "paused after the seek");
    } else {
        QVERIFY2(clockAtSignal >= frameMs / 1000.0 && clockAtSignal < frameMs / 1000.0 + 1.0,
                 qPrintable(QStringLiteral("clock %1 s at seekFinished").arg(clockAtSignal)));
        QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= landed + 3, kLongWait);
        // Playback goes on from there, frame by frame.
        const QList<int> after = renderer.numbers().mid(landed + 1);
        QList<int> expected;
        for (int number = expectedFrame + 1; number <= after.last(); ++number)
            expected << number;
        const QString wrong = shownAsExpected(after, expected, watch.seen());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

void tst_AVPlayer::burstOfSeeksEndsOnTheLast_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("paused") << true;
    QTest::newRow("playing") << false;
}

void tst_AVPlayer::burstOfSeeksEndsOnTheLast()
{
    // A slider drag: many requests, some taken while earlier ones are still
    // being decoded.
    QFETCH(bool, paused);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    player.setSeekType(KeyFrameSeek);
    QVERIFY(loadAndWait(player, avi));
    QVERIFY2(!player.hasPendingSeek(), "nothing queued before the first seek");
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
    if (paused)
        player.pause(true);

    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    for (int round = 0; round < 5; ++round) {
        for (int ms = 100; ms <= 1000; ms += 100)
            player.seek(ms);
        QTest::qWait(0); // one turn of the event loop between drags
    }
    // An earlier drag's last seek may finish while later requests still wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        !player.hasPendingSeek() && !finished.isEmpty() && finished.last().at(0).toLongLong() == 1000, kLongWait);
    QVERIFY2(finished.count() <= 50, "at most one report per request");
    if (paused) {
        QCOMPARE(renderer.lastNumber(), 25);
        QCOMPARE(player.position(), qint64(1000));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(renderer.lastNumber() >= 28, kLongWait);
    }
}

void tst_AVPlayer::seekWhileStoppedIsIgnored()
{
    AVPlayer player;
    QVERIFY(loadAndWait(player, avi));
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    player.seek(1000);
    QVERIFY(!player.hasPendingSeek());
    QVERIFY2(!finished.wait(200), "no playback, no seek");
}

void tst_AVPlayer::stepForwardShowsTheNextFrame()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    player.setSeekType(KeyFrameSeek);
    QVERIFY(loadAndWait(player, avi));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);

    player.stepForward();
    QVERIFY2(player.isPaused(), "a step pauses playback");

    // From a known place: a paused seek shows frame 25.
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    player.seek(1000);
    QVERIFY(finished.wait(kLongWait));
    QCOMPARE(renderer.lastNumber(), 25);
    // A step from fast playback leaves the divisor as it was; steps still
    // show one frame after the other.
    AVPlayer::setFrameSkipDivisor(6);
    for (int next = 26; next <= 28; ++next) {
        const int count = renderer.count();
        player.stepForward();
        // The viewer reads the position right after the call, with no event
        // loop turn between: it must already be the new frame's.
        QVERIFY2(renderer.count() > count, "stepForward returns once the frame is shown");
        QCOMPARE(renderer.lastNumber(), next);
        QCOMPARE(player.position(), qint64(next) * kFrameMs);
        QVERIFY(player.isPaused());
    }
    QVERIFY2(!QTest::qWaitFor([&] { return renderer.lastNumber() != 28; }, 200),
             "one frame per step, then it stays paused");

    AVPlayer::setFrameSkipDivisor(0);
    player.pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(renderer.lastNumber() >= 31, kLongWait);
}

void tst_AVPlayer::frameSkipShowsOneFrameInN_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("divisor");
    QTest::newRow("2x") << 2.0 << 6;
    QTest::newRow("3x") << 3.0 << 9;
    QTest::newRow("4x") << 4.0 << 12;
}

void tst_AVPlayer::frameSkipShowsOneFrameInN()
{
    QFETCH(double, speed);
    QFETCH(int, divisor);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player; // a new video thread: its counter starts at 0
    renderer.attachTo(player);
    FrameWatch watch(player.masterClock());
    QVERIFY(watch.installTo(&player));
    QVERIFY(loadAndWait(player, avi));
    player.setSpeed(speed);
    QCOMPARE(player.speed(), speed);
    AVPlayer::setFrameSkipDivisor(divisor);
    QCOMPARE(AVPlayer::frameSkipDivisor(), divisor);

    qint64 elapsed = 0;
    QVERIFY(playToEnd(player, &elapsed));
    // The first frame of the run is shown, then every N-th after it.
    QList<int> expected;
    for (int i = 0; i < kFrames; i += divisor)
        expected << i;
    QString wrong = shownAsExpected(renderer.numbers(), expected, watch.seen());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(watch.seen().size(), kFrames); // skipped frames were filtered too
    // Paced by the faster clock, never faster than it; how much longer a
    // busy machine takes is not asserted.
    const qint64 nominal = qint64(kFrames * kFrameMs / speed);
    QVERIFY2(elapsed >= nominal - 150,
             qPrintable(QStringLiteral("%1 ms at speed %2, nominal %3").arg(elapsed).arg(speed).arg(nominal)));

    // A second run: the counter goes on from where the first left it
    // (49 frames counted after the first), it is not reset by stop or start.
    int counter = (kFrames - 1) % divisor;
    expected = {0};
    for (int i = 1; i < kFrames; ++i) {
        counter = (counter + 1) % divisor;
        if (counter == 0)
            expected << i;
    }
    renderer.clear();
    watch.clear();
    QVERIFY(playToEnd(player));
    wrong = shownAsExpected(renderer.numbers(), expected, watch.seen());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_AVPlayer::frameSkipNeverDropsASeekTarget()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    player.setSeekType(KeyFrameSeek);
    QVERIFY(loadAndWait(player, avi));
    player.setSpeed(2.0);
    AVPlayer::setFrameSkipDivisor(6);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 1, kLongWait);
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    // Targets one frame apart: whatever the counter, each is shown.
    for (int frame : {10, 11, 12, 13, 14, 15}) {
        finished.clear();
        player.seek(qint64(frame) * kFrameMs);
        QVERIFY(finished.wait(kLongWait));
        QCOMPARE(finished.first().at(0).toLongLong(), qint64(frame) * kFrameMs);
        QVERIFY2(renderer.numbers().contains(frame), qPrintable(QStringLiteral("seek target %1 not shown").arg(frame)));
    }
}

void tst_AVPlayer::cropFilterChangesTheDeliveredSize()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QVERIFY(loadAndWait(player, avi));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
    QCOMPARE(renderer.frames().last().size, QSize(160, 96));

    auto *crop = new LibAVFilterVideo(&player);
    crop->setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=80:48:40:24"));
    QVERIFY(crop->installTo(&player));
    renderer.clear();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    QCOMPARE(renderer.frames().last().size, QSize(80, 48));

    QVERIFY(crop->uninstall());
    QVERIFY2(!crop->uninstall(), "a second uninstall has nothing to remove");
    delete crop;
    renderer.clear();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    QCOMPARE(renderer.frames().last().size, QSize(160, 96));
    QVERIFY2(renderer.frames().last().number >= 0, "the whole picture is back");
}

void tst_AVPlayer::externalClockDrivesPlayback_data()
{
    QTest::addColumn<bool>("external");
    QTest::newRow("external master clock") << true;
    QTest::newRow("own clock type") << false;
}

void tst_AVPlayer::externalClockDrivesPlayback()
{
    // As the controller does: its own clock feeds the player's master clock.
    QFETCH(bool, external);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    player.setRelativeTimeMode(false);
    renderer.attachTo(player);
    if (external) {
        player.masterClock()->setClockAuto(false);
        player.masterClock()->setClockType(AVClock::ExternalClock);
    }
    AVClock sync;
    sync.setClockType(AVClock::ExternalClock);
    QVERIFY(loadAndWait(player, avi));
    sync.reset();
    sync.setClockAuto(false);
    player.play();
    sync.start();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);

    // The controller's clock jumps ahead; the master clock takes its value.
    const int shownBefore = renderer.count();
    const int lastBefore = renderer.lastNumber();
    sync.updateExternalClock(1200);
    player.masterClock()->updateExternalClock(sync);
    if (external) {
        QVERIFY2(player.position() >= 1200, "the master clock follows the external clock");
        QTRY_VERIFY_WITH_TIMEOUT(renderer.lastNumber() >= 30, kLongWait);
        // Frames far behind the new time (before 0.7 s: frame 17 and
        // earlier) are not shown one by one; only the one that may already
        // have been on its way to the renderer at the jump.
        const QList<int> after = renderer.numbers().mid(shownBefore);
        for (int number : after)
            QVERIFY2(number > 17 || number == lastBefore + 1,
                     qPrintable(QStringLiteral("frame %1 shown after the jump from frame %2: frames half a second "
                                               "late are dropped")
                                    .arg(number)
                                    .arg(lastBefore)));
    } else {
        QVERIFY2(player.position() < 1000, "only an external clock takes outside values");
    }

    // Speed changes the clock's rate.
    player.setSpeed(2.0);
    QCOMPARE(player.masterClock()->speed(), 2.0);
    const double before = player.masterClock()->value();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(QTest::qWaitFor([&] { return timer.elapsed() >= 200; }, 5000));
    const double advanced = player.masterClock()->value() - before;
    if (player.isPlaying())
        QVERIFY2(advanced >= 0.35, qPrintable(QStringLiteral("clock advanced %1 s in 200 ms").arg(advanced)));
}

void tst_AVPlayer::relativeTimeMode()
{
    // A recording whose first frame is at 1.5 s; relative mode counts from there.
    const QString path = dir.filePath(QStringLiteral("late.mp4"));
    if (!QFile::exists(path)) {
        QString error;
        QVERIFY2(clips::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                   QStringLiteral("-i"), avi, QStringLiteral("-an"), QStringLiteral("-c:v"),
                                   QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("10"),
                                   QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-bf"),
                                   QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                   QStringLiteral("-output_ts_offset"), QStringLiteral("1.5"), path},
                                  &error),
                 qPrintable(QStringLiteral("making the late clip: ") + error));
    }
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    QVERIFY(player.relativeTimeMode());
    renderer.attachTo(player);
    QVERIFY(loadAndWait(player, path));
    QCOMPARE(player.mediaStartPosition(), qint64(0));
    player.setRelativeTimeMode(false);
    const qint64 start = player.mediaStartPosition();
    QCOMPARE(start, qint64(1500));
    QCOMPARE(player.mediaStopPosition(), start + player.duration());
    QCOMPARE(player.absoluteMediaStartPosition(), start);
    // The length is the streams' own, without the empty lead-in the file's
    // duration counts: playback ends at the end of the bar.
    QCOMPARE(player.duration(), qint64(kFrames * kFrameMs));

    player.setRelativeTimeMode(true);
    player.setSeekType(KeyFrameSeek);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
    player.pause(true);
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    player.seek(800);
    QVERIFY(finished.wait(kLongWait));
    const qint64 landed = finished.first().at(0).toLongLong();
    QCOMPARE(landed, qint64(800)); // a key frame
    QCOMPARE(player.position(), landed);
    QCOMPARE(renderer.lastNumber(), int(landed / kFrameMs));
    QCOMPARE(renderer.frames().last().timestamp, landed);

    player.setRelativeTimeMode(false);
    QCOMPARE(player.position(), landed + start);
    QCOMPARE(player.absoluteMediaStartPosition(), start);
}

void tst_AVPlayer::pausedPositionIsTheFrameOnScreen()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QVERIFY(loadAndWait(player, mp4));
    player.play();
    // Pauses at moments spread over a frame's time, some right as the next
    // frame falls due: paused, the position is the time of the last frame
    // handed to the renderer, not the clock's place between two frames, and
    // no frame the video thread judged due just before comes after it.
    for (int i = 0; i < 10; ++i) {
        const int seen = renderer.count();
        QTRY_VERIFY_WITH_TIMEOUT(renderer.count() > seen, kLongWait);
        QTest::qWait(kFrameMs * (i % 5) / 5);
        player.pause(true);
        const int shown = renderer.lastNumber();
        QCOMPARE(player.position(), renderer.frames().last().timestamp);
        QCOMPARE(player.position(), qint64(shown) * kFrameMs);
        QTest::qWait(kFrameMs * 2);
        QCOMPARE(renderer.lastNumber(), shown);
        player.pause(false);
    }
}

void tst_AVPlayer::accurateSeekToTheShownFrameKeepsIt()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QVERIFY(loadAndWait(player, mp4)); // a key frame every 10 frames
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 1 && renderer.lastNumber() % 10 >= 3, kLongWait);
    player.pause(true);
    const int shown = renderer.lastNumber();
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    player.setSeekType(AccurateSeek);
    player.seek(player.position());
    QVERIFY(finished.wait(kLongWait));
    QCOMPARE(finished.first().at(0).toLongLong(), qint64(shown) * kFrameMs);
    QCOMPARE(renderer.lastNumber(), shown);
    QCOMPARE(player.position(), qint64(shown) * kFrameMs);
}

void tst_AVPlayer::unloadLeavesNothingLoaded_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("stoppedSignals");
    QTest::newRow("loading") << QStringLiteral("loading") << 0;
    QTest::newRow("loaded") << QStringLiteral("loaded") << 0;
    QTest::newRow("playing") << QStringLiteral("playing") << 1;
    QTest::newRow("paused") << QStringLiteral("paused") << 1;
}

void tst_AVPlayer::unloadLeavesNothingLoaded()
{
    QFETCH(QString, state);
    QFETCH(int, stoppedSignals);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QSignalSpy status(&player, &AVPlayer::mediaStatusChanged);
    if (state == QLatin1String("loading")) {
        player.setFile(avi);
        QVERIFY(player.load());
    } else {
        QVERIFY(loadAndWait(player, avi));
        if (state != QLatin1String("loaded")) {
            player.play();
            QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
            if (state == QLatin1String("paused"))
                player.pause(true);
        }
    }
    status.clear();
    player.unload();
    QVERIFY(!player.isLoaded());
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.mediaStatus(), NoMedia);
    QCOMPARE(player.duration(), qint64(0));
    QCOMPARE(player.decodedFrameSize(), QSize());
    QCOMPARE(statuses(status), QList<int>({int(NoMedia)}));
    QTest::qWait(300); // a cancelled load never reports; the stop comes queued
    QCOMPARE(statuses(status), QList<int>({int(NoMedia)}));
    QCOMPARE(stopped.count(), stoppedSignals);

    // play() now has nothing to play until a file is loaded again.
    player.setFile(QString());
    player.play();
    QVERIFY(!player.isPlaying());
    QVERIFY(loadAndWait(player, avi));
}

void tst_AVPlayer::decodedFrameSizeIsBeforeTheFilters()
{
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QCOMPARE(player.decodedFrameSize(), QSize());
    QVERIFY(loadAndWait(player, avi));
    QCOMPARE(player.decodedFrameSize(), QSize(160, 96)); // from the stream, before a frame
    player.play();
    auto *crop = new LibAVFilterVideo(&player);
    crop->setOptions(QStringLiteral("format=pix_fmts=rgb24,crop=80:48:40:24"));
    QVERIFY(crop->installTo(&player));
    renderer.clear();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 2, kLongWait);
    QCOMPARE(renderer.frames().last().size, QSize(80, 48));
    QCOMPARE(player.decodedFrameSize(), QSize(160, 96));
    delete crop;
}

void tst_AVPlayer::soundOnlyRecording()
{
    // No pictures: seeks still finish, the end still comes.
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    QString error;
    QVERIFY2(clips::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440:sample_rate=8000:duration=2"), path},
                              &error),
             qPrintable(QStringLiteral("making the WAV clip: ") + error));

    AVPlayer player;
    player.setSeekType(KeyFrameSeek);
    QVERIFY(loadAndWait(player, path));
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    player.play();
    player.seek(1000);
    QVERIFY(finished.wait(kLongWait));
    QCOMPARE(finished.first().at(0).toLongLong(), qint64(1000));
    QVERIFY2(player.position() >= 1000, "the clock went to the target");
    QVERIFY(stopped.wait(kLongWait));
    QCOMPARE(player.mediaStatus(), EndOfMedia);
}

void tst_AVPlayer::silentSinkWithoutSoundDevice_data()
{
    loadReportsStatusInOrder_data();
}

void tst_AVPlayer::silentSinkWithoutSoundDevice()
{
    QFETCH(QString, name);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QVERIFY(loadAndWait(player, clip(name)));
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    if (!player.audio()->isSilent())
        TQ_SKIP_OR_FAIL("a sound device answers here, so the silent sink is not in use");
    QVERIFY(player.audio()->isOpen());

    // The sink takes the sound, and never faster than real time: one that
    // swallowed the buffer at once would be no clock. (How far behind a busy
    // machine lets it fall is not the sink's doing, so that is not asserted.)
    // The timer starts first, so the time it shows covers both readings.
    const int bytesPerSecond = name == QLatin1String("avi") ? 16000 * 2 : 44100 * 2;
    QElapsedTimer timer;
    timer.start();
    const qint64 first = player.audio()->consumedBytes();
    QTRY_VERIFY_WITH_TIMEOUT(player.audio()->consumedBytes() > first, kLongWait);
    QVERIFY(QTest::qWaitFor([&] { return timer.elapsed() >= 500; }, kLongWait));
    const qint64 taken = player.audio()->consumedBytes() - first;
    const qint64 elapsed = timer.elapsed();
    const qint64 allowed = bytesPerSecond * (elapsed + 1) / 1000 + 4; // + one sample frame of rounding
    QVERIFY2(taken <= allowed,
             qPrintable(QStringLiteral("the silent sink took %1 bytes in %2 ms, real time allows %3")
                            .arg(taken)
                            .arg(elapsed)
                            .arg(allowed)));

    QVERIFY(stopped.wait(kLongWait));
    QCOMPARE(player.mediaStatus(), EndOfMedia);
    QCOMPARE(renderer.lastNumber(), kFrames - 1);
    QVERIFY2(!player.audio()->isOpen(), "the output closes with the run");
}

QTEST_GUILESS_MAIN(tst_AVPlayer)
#include "tst_av_player.moc"

void tst_AVPlayer::pausedKeyFrameSeekThenStepOrResume_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("resume") << 0;
    QTest::newRow("two steps, then resume") << 2;
}

void tst_AVPlayer::pausedKeyFrameSeekThenStepOrResume()
{
    // A paused key-frame seek hands its frame over as soon as it is decoded
    // and leaves the decoder idle; what comes after must still be every
    // frame in order, once, from the key frame on.
    QFETCH(int, steps);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    player.setSeekType(KeyFrameSeek);
    QVERIFY(loadAndWait(player, mp4)); // a key frame every 10 frames
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    player.pause(true);
    QSignalSpy finished(&player, &AVPlayer::seekFinished);
    player.seek(1000);
    QVERIFY(finished.wait(kLongWait));
    QCOMPARE(renderer.lastNumber(), 20);
    renderer.clear();
    for (int i = 1; i <= steps; ++i) {
        player.stepForward();
        QCOMPARE(renderer.lastNumber(), 20 + i);
        QCOMPARE(player.position(), qint64(20 + i) * kFrameMs);
    }
    player.pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= steps + 8, kLongWait);
    const QList<int> numbers = renderer.numbers();
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers.at(i), 21 + i);
}

void tst_AVPlayer::stepRightAfterASeek_data()
{
    QTest::addColumn<int>("seekType");
    QTest::addColumn<int>("target"); // the frame the seek shows
    QTest::newRow("key-frame seek") << int(KeyFrameSeek) << 20;
    QTest::newRow("accurate seek") << int(AccurateSeek) << 25;
}

void tst_AVPlayer::stepRightAfterASeek()
{
    // A step asked for while a seek is still on its way (the viewer pauses
    // with a seek, and the user presses next frame at once) is a step from
    // the seek's frame, not the seek's frame itself.
    QFETCH(int, seekType);
    QFETCH(int, target);
    RecordingRenderer renderer; // outlives the player, which calls it
    AVPlayer player;
    renderer.attachTo(player);
    QVERIFY(loadAndWait(player, mp4)); // a key frame every 10 frames
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(renderer.count() >= 3, kLongWait);
    player.pause(true);
    player.setSeekType(SeekType(seekType));
    player.seek(1000);
    player.stepForward();
    QTRY_COMPARE_WITH_TIMEOUT(renderer.lastNumber(), target + 1, kLongWait);
    QCOMPARE(player.position(), qint64(target + 1) * kFrameMs);
    QVERIFY2(!QTest::qWaitFor([&] { return renderer.lastNumber() != target + 1; }, 300),
             "one step, then it stays paused");
}
