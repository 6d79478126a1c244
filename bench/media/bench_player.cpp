// Playback cost and seek latency of the media library (AVPlayer with the
// "Widget" renderer on the offscreen platform) against the ffmpeg command on
// the same file.
//
//   bench_player CLIP
//
// CLIP: a 1080p30 H.264 recording (bench/run-media makes a 60 s one).
// Figures: CPU seconds (user + system, all threads) per second of media
// played at 1x and at 4x (frame-skip divisor 12, as the viewer sets it),
// against `ffmpeg -threads 0 -i CLIP -f null -` decoding the whole file;
// frames the renderer received and painted, how many of the frames due
// never arrived, and the part of our CPU time the GUI thread (the Widget
// renderer's conversion and painting) took; the longest wall-clock gap
// without progress at 4x; the latency of a seek while paused (to the frame
// on screen) against `ffmpeg -ss T -i CLIP -frames:v 1 -f null -`.

#include <cmath>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include "bench_util.h"
#include "counting_renderer.h"
#include "media/av_player.h"
#include "media/widget_renderer.h"

namespace {

using bench::CountingRenderer;
using bench::cpuSeconds;
using bench::nowNs;
using bench::say;

struct Playback {
    bool ok = false;
    double mediaSeconds = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int received = 0;
    int paints = 0;
    double longestStallSeconds = 0;
    double guiCpuSeconds = 0; // this thread: the renderer's conversion and painting
};

bool waitFor(QObject *sender, const char *signal, int timeoutMs)
{
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    return loop.exec() == 0;
}

Playback play(const QString &clip, CountingRenderer *renderer, qreal speed, int divisor)
{
    Playback r;
    tqav::AVPlayer player;
    player.setRenderer(renderer);
    player.setFile(clip);
    tqav::AVPlayer::setFrameSkipDivisor(divisor);
    player.setSpeed(speed);
    player.play();
    if (!waitFor(&player, SIGNAL(started()), 30000))
        return r;

    const qint64 startPosition = player.position();
    const int received0 = renderer->received;
    const int paints0 = renderer->paints;
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const double gui0 = cpuSeconds(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();

    // Progress sampling: the longest wall time the position stood still.
    qint64 lastPosition = startPosition;
    qint64 lastMoveMs = 0;
    qint64 longestStallMs = 0;
    QEventLoop loop;
    QTimer sampler;
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout, &loop, [&] {
        const qint64 p = player.position();
        const qint64 t = wall.elapsed();
        if (p != lastPosition) {
            longestStallMs = std::max(longestStallMs, t - lastMoveMs);
            lastPosition = p;
            lastMoveMs = t;
        }
    });
    QObject::connect(&player, &tqav::AVPlayer::mediaStatusChanged, &loop, [&loop](tqav::MediaStatus status) {
        if (status == tqav::EndOfMedia)
            loop.quit();
    });
    const int limitMs = int(player.duration() / speed) + 30000;
    QTimer::singleShot(limitMs, &loop, [&loop] { loop.exit(1); });
    sampler.start();
    const bool ended = loop.exec() == 0;
    sampler.stop();

    r.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpu0;
    r.guiCpuSeconds = cpuSeconds(RUSAGE_THREAD) - gui0;
    r.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    r.mediaSeconds = double(player.duration() - startPosition) / 1000.0;
    r.received = renderer->received - received0;
    r.paints = renderer->paints - paints0;
    r.longestStallSeconds = double(longestStallMs) / 1000.0;
    r.ok = ended && r.received > 0;
    player.stop();
    player.setRenderer(nullptr);
    QCoreApplication::processEvents();
    return r;
}

// Wall time from seek() to the sought frame reaching the renderer; the
// player stands paused, as the viewer's seeks from the position bar do.
std::vector<double> seekLatencies(const QString &clip, CountingRenderer *renderer, tqav::SeekType type,
                                  const std::vector<qint64> &targets, bool *ok)
{
    std::vector<double> ms;
    tqav::AVPlayer player;
    player.setRenderer(renderer);
    player.setFile(clip);
    player.setSeekType(type);
    tqav::AVPlayer::setFrameSkipDivisor(0);
    player.play();
    *ok = waitFor(&player, SIGNAL(started()), 30000);
    if (!*ok)
        return ms;
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    player.pause(true);
    for (qint64 target : targets) {
        const int before = renderer->received;
        const qint64 t0 = nowNs();
        player.seek(target);
        if (!waitFor(&player, SIGNAL(seekFinished(qint64)), 10000)) {
            *ok = false;
            break;
        }
        // seekFinished is queued to this thread; the frame reached the
        // renderer on the video thread before it.
        QElapsedTimer guard;
        guard.start();
        while (renderer->received == before && guard.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (renderer->received == before) {
            *ok = false;
            break;
        }
        ms.push_back(double(renderer->lastReceivedNs - t0) / 1e6);
    }
    player.stop();
    player.setRenderer(nullptr);
    QCoreApplication::processEvents();
    return ms;
}

QString perSecond(double cpu, double media)
{
    return QString::number(cpu / media * 1000.0, 'f', 1) + QStringLiteral(" ms CPU per media second");
}

QString met(bool ok)
{
    return ok ? QStringLiteral("met") : QStringLiteral("NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        say(QStringLiteral("usage: bench_player CLIP   (bench/run-media makes the clip)"));
        return 2;
    }
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const QString ffmpeg = QStringLiteral("ffmpeg");
    int status = 0;

    CountingRenderer renderer;
    renderer.resize(960, 540);
    renderer.setOutAspectRatioMode(tqav::CustomAspectRation);
    renderer.setOutAspectRatio(16.0 / 9.0);
    renderer.show();
    QCoreApplication::processEvents();
    say(QStringLiteral("info: clip %1 (%2 MB); Widget renderer %3x%4 on the \"%5\" platform; %6 CPUs")
            .arg(QFileInfo(clip).fileName())
            .arg(QFileInfo(clip).size() / 1e6, 0, 'f', 1)
            .arg(renderer.width())
            .arg(renderer.height())
            .arg(QGuiApplication::platformName())
            .arg(QThread::idealThreadCount()));

    // Peer: decode the whole file; CPU of the child from its rusage.
    std::vector<double> peerCpu;
    double peerWall = 0;
    for (int i = 0; i < 3; ++i) {
        const double c0 = cpuSeconds(RUSAGE_CHILDREN);
        const bench::ToolRun run = bench::runTool(
            ffmpeg,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("0"),
             QStringLiteral("-i"), clip, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
            true);
        if (!run.started || run.exitCode != 0) {
            say(QStringLiteral("error: ffmpeg failed: ") + QString::fromLocal8Bit(run.err));
            return 1;
        }
        peerCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - c0);
        peerWall = run.ns / 1e9;
    }
    const double peerCpuMedian = bench::median(peerCpu);

    const Playback normal = play(clip, &renderer, 1.0, 0);
    const Playback fast = play(clip, &renderer, 4.0, 12);
    if (!normal.ok || !fast.ok) {
        say(QStringLiteral("error: playback did not reach the end with frames on screen"));
        return 1;
    }
    const double media = normal.mediaSeconds;
    const double peerPerSecond = peerCpuMedian / media;
    say(QStringLiteral(
            "info: ffmpeg -threads 0 -f null decoded the %1 s file in %2 CPU s (median of 3, last wall %3 s)")
            .arg(media, 0, 'f', 1)
            .arg(peerCpuMedian, 0, 'f', 2)
            .arg(peerWall, 0, 'f', 2));

    const double fps = 30.0;
    for (const auto &[name, p, divisor] :
         {std::make_tuple(QStringLiteral("1x"), normal, 1), std::make_tuple(QStringLiteral("4x"), fast, 12)}) {
        const int due = int(std::lround(p.mediaSeconds * fps / divisor));
        say(QStringLiteral("info: %1: %2 media s in %3 wall s (%4x real time); frames received %5 of %6 due "
                           "(%7 dropped), painted %8; longest stall %9 s; of our CPU the GUI thread "
                           "(conversion and painting) %10")
                .arg(name)
                .arg(p.mediaSeconds, 0, 'f', 1)
                .arg(p.wallSeconds, 0, 'f', 1)
                .arg(p.mediaSeconds / p.wallSeconds, 0, 'f', 2)
                .arg(p.received)
                .arg(due)
                .arg(std::max(0, due - p.received))
                .arg(p.paints)
                .arg(p.longestStallSeconds, 0, 'f', 3)
                .arg(perSecond(p.guiCpuSeconds, p.mediaSeconds)));
        const double ratio = (p.cpuSeconds / p.mediaSeconds) / peerPerSecond;
        say(QStringLiteral("playback %1: ours %2, ffmpeg decode %3, ours/ffmpeg %4 (target <= 1.3x) %5")
                .arg(name, perSecond(p.cpuSeconds, p.mediaSeconds), perSecond(peerCpuMedian, media),
                     bench::ratioText(ratio), met(ratio <= 1.3)));
    }
    // Sustained: 4x real time within 5 %, and never half a second (two
    // media seconds) without progress.
    const bool sustained = fast.mediaSeconds / fast.wallSeconds >= 3.8 && fast.longestStallSeconds < 0.5;
    say(QStringLiteral("playback 4x sustained: %1x real time, longest stall %2 s (target 4x, no stall >= 0.5 s) %3")
            .arg(fast.mediaSeconds / fast.wallSeconds, 0, 'f', 2)
            .arg(fast.longestStallSeconds, 0, 'f', 3)
            .arg(met(sustained)));

    // Seeks: spread over the file, not in order.
    std::vector<qint64> targets;
    for (double f : {0.13, 0.71, 0.37, 0.93, 0.05, 0.58, 0.26, 0.84, 0.45, 0.66})
        targets.push_back(qint64(f * media * 1000.0));
    std::vector<double> peerSeek;
    for (qint64 t : targets) {
        const bench::ToolRun run = bench::runTool(ffmpeg,
                                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                                   QString::number(t / 1000.0, 'f', 3), QStringLiteral("-i"), clip,
                                                   QStringLiteral("-frames:v"), QStringLiteral("1"),
                                                   QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                                                  true);
        if (!run.started || run.exitCode != 0) {
            say(QStringLiteral("error: ffmpeg seek failed: ") + QString::fromLocal8Bit(run.err));
            return 1;
        }
        peerSeek.push_back(run.ns / 1e6);
    }
    const double peerSeekMs = bench::median(peerSeek);
    std::vector<double> startup;
    for (int i = 0; i < 5; ++i)
        startup.push_back(bench::runTool(ffmpeg, {QStringLiteral("-version")}, true).ns / 1e6);
    say(QStringLiteral("info: ffmpeg's bare start-up (ffmpeg -version) %1 ms, part of each of its seek times")
            .arg(bench::median(startup), 0, 'f', 1));
    for (const auto &[name, type] : {std::make_pair(QStringLiteral("key-frame"), tqav::KeyFrameSeek),
                                     std::make_pair(QStringLiteral("accurate"), tqav::AccurateSeek)}) {
        bool ok = false;
        const std::vector<double> ours = seekLatencies(clip, &renderer, type, targets, &ok);
        if (!ok || ours.size() != targets.size()) {
            say(QStringLiteral("error: a %1 seek brought no frame").arg(name));
            status = 1;
            continue;
        }
        const double oursMs = bench::median(ours);
        const double ratio = oursMs / peerSeekMs;
        say(QStringLiteral("seek %1 (paused, %2 targets, median to the frame on screen): ours %3 ms, "
                           "ffmpeg -ss T -frames:v 1 %4 ms, ours/ffmpeg %5 (target <= 1.2x) %6")
                .arg(name)
                .arg(targets.size())
                .arg(oursMs, 0, 'f', 1)
                .arg(peerSeekMs, 0, 'f', 1)
                .arg(bench::ratioText(ratio), met(ratio <= 1.2)));
    }
    return status;
}
