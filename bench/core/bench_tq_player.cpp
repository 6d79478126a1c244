// The player controller (TQPlayer) over the media library, against ffmpeg and
// against the media library alone.
//
//   bench_tq_player MP4 AVI [runs]
//
// MP4: a 1080p30 H.264 recording of 60 s or so; AVI: a two-channel camera
// recording (two video streams and sound); bench/run-core makes both.
// Figures:
// - load to first frame: wall time from TQPlayer::load to the first frame
//   handed to the renderer, median of `runs` (default 20), for each file;
//   against `ffmpeg -v error -i FILE -frames:v 1 -f null -` (median of as
//   many runs, start-up included, as a user pays it);
// - 1x playback: CPU time (user + system, every thread) of playing the MP4
//   through TQPlayer (its tick, sync timer and signals, the position bar
//   fed) against the media library alone with the same renderer, two
//   alternating runs each;
// - paused key-frame seek: wall time from a click on the position bar of a
//   paused player to the frame reaching the renderer, median of ten targets;
//   with the media library's own seek and a bare single-threaded decode of
//   the same key frames (FFmpeg, outside any player) beside it.

#include <functional>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include "bench_util.h"
#include "counting_renderer.h"
#include "core/tq_player.h"
#include "library/tq_video_item.h"
#include "media/av_player.h"
#include "media/video_renderer.h"
#include "media/widget_renderer.h"
#include "media/widgets.h"
#include "playback/tq_video_slider.h"
#include "playback/tq_slider.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using bench::CountingRenderer;
using bench::cpuSeconds;
using bench::nowNs;
using bench::say;

// Runs the event loop until `done` or the time-out; true when done.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

QString met(bool ok)
{
    return ok ? QStringLiteral("met") : QStringLiteral("NOT met");
}

// ---------------------------------------------------------------- loading

double ffmpegFirstFrameMs(const QString &file, int runs, bool *ok)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const bench::ToolRun run = bench::runTool(QStringLiteral("ffmpeg"),
                                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                   file, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                                   QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                                                  true);
        if (!run.started || run.exitCode != 0) {
            *ok = false;
            say(QStringLiteral("error: ffmpeg failed: ") + QString::fromLocal8Bit(run.err));
            return 0;
        }
        ms.push_back(run.ns / 1e6);
    }
    return bench::median(ms);
}

// TQPlayer::load to the first frame at the renderer, median of `runs`.
double loadToFirstFrameMs(TQPlayer *player, CountingRenderer *renderer, TQVideoItem *item, int runs, bool *ok)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // From idle, as the window opens a recording: the player stopped.
        bool cleared = false;
        const QMetaObject::Connection c =
            QObject::connect(player, &TQPlayer::playerClearedDone, [&cleared] { cleared = true; });
        player->stop();
        spinUntil([&] { return cleared; }, 5000);
        QObject::disconnect(c);
        spinUntil([] { return false; }, 50); // let the last run's threads settle

        const int before = renderer->received;
        const qint64 t0 = nowNs();
        player->load(item);
        if (!spinUntil([&] { return renderer->received > before; }, 10000)) {
            *ok = false;
            say(QStringLiteral("error: no frame after load of ") + item->diskPath);
            return 0;
        }
        ms.push_back(double(renderer->lastReceivedNs - t0) / 1e6);
    }
    player->stop();
    return bench::median(ms);
}

// ---------------------------------------------------------------- playback

struct Cpu {
    bool ok = false;
    double cpu = 0; // seconds, whole process
    double gui = 0; // seconds, this thread
    double media = 0; // seconds played
};

// Through the controller, as the window plays a recording: its renderer in
// the video area, the position bar fed by its tick.
Cpu playThroughController(TQPlayer *player, TQVideoItem *item)
{
    Cpu r;
    TQVideoSlider bar;
    QObject::connect(player, &TQPlayer::positionChanged, &bar, &TQVideoSlider::onPositionChanged);
    bool ended = false;
    bool loaded = false;
    const QMetaObject::Connection c1 = QObject::connect(player, &TQPlayer::onNatualEnd, [&ended] { ended = true; });
    const QMetaObject::Connection c2 = QObject::connect(player, &TQPlayer::mediaLoadEnd, [&loaded] { loaded = true; });
    player->load(item);
    if (!spinUntil([&] { return loaded; }, 10000))
        return r;
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const double gui0 = cpuSeconds(RUSAGE_THREAD);
    const qint64 start = player->avPlayer()->position();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended)
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(int(player->avPlayer()->duration()) + 30000, &loop, [&loop] { loop.exit(1); });
    r.ok = loop.exec() == 0;
    r.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    r.gui = cpuSeconds(RUSAGE_THREAD) - gui0;
    r.media = double(player->avPlayer()->duration() - start) / 1000.0;
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    player->stop();
    spinUntil([] { return false; }, 200);
    return r;
}

// The media library alone, with a renderer set up as the controller's.
Cpu playLibraryAlone(const QString &file, tqav::WidgetRenderer *renderer)
{
    Cpu r;
    tqav::AVPlayer player;
    player.setRenderer(renderer);
    player.setFile(file);
    bool started = false;
    QObject::connect(&player, &tqav::AVPlayer::started, [&started] { started = true; });
    player.play();
    if (!spinUntil([&] { return started; }, 10000))
        return r;
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const double gui0 = cpuSeconds(RUSAGE_THREAD);
    const qint64 start = player.position();
    QEventLoop loop;
    QObject::connect(&player, &tqav::AVPlayer::mediaStatusChanged, &loop, [&loop](tqav::MediaStatus status) {
        if (status == tqav::EndOfMedia)
            loop.quit();
    });
    QTimer::singleShot(int(player.duration()) + 30000, &loop, [&loop] { loop.exit(1); });
    r.ok = loop.exec() == 0;
    r.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    r.gui = cpuSeconds(RUSAGE_THREAD) - gui0;
    r.media = double(player.duration() - start) / 1000.0;
    player.stop();
    player.setRenderer(nullptr);
    spinUntil([] { return false; }, 200);
    return r;
}

// ------------------------------------------------------------------ seeking

const std::vector<qint64> &seekTargets()
{
    // Spread over the first minute, not in order, away from key frames.
    static const std::vector<qint64> targets {31700, 4200, 52300, 17800, 44500, 9100, 38600, 25400, 57200, 13300};
    return targets;
}

// A click on the position bar of the paused controller, to the frame at the
// renderer.
std::vector<double> controllerSeeks(TQPlayer *player, CountingRenderer *renderer, TQVideoItem *item, bool *ok)
{
    std::vector<double> ms;
    QSlider *slider = new TQSlider;
    player->setPositionSlider(slider);
    bool loaded = false;
    const QMetaObject::Connection c = QObject::connect(player, &TQPlayer::mediaLoadEnd, [&loaded] { loaded = true; });
    player->load(item);
    *ok = spinUntil([&] { return loaded; }, 10000);
    QObject::disconnect(c);
    if (!*ok)
        return ms;
    spinUntil([] { return false; }, 500);
    player->onPlayOrPause(); // pause
    spinUntil([] { return false; }, 500);
    const qint64 duration = player->avPlayer()->duration();
    for (qint64 target : seekTargets()) {
        if (target + 1000 > duration)
            continue;
        const int before = renderer->received;
        slider->setValue(int(target));
        const qint64 t0 = nowNs();
        emit slider->sliderPressed();
        if (!spinUntil([&] { return renderer->received > before; }, 5000)) {
            *ok = false;
            break;
        }
        ms.push_back(double(renderer->lastReceivedNs - t0) / 1e6);
        emit slider->sliderReleased();
        spinUntil([] { return false; }, 100);
    }
    player->stop();
    player->setPositionSlider(nullptr);
    delete slider;
    return ms;
}

std::vector<double> librarySeeks(const QString &file, CountingRenderer *renderer, bool *ok)
{
    std::vector<double> ms;
    tqav::AVPlayer player;
    player.setRenderer(renderer);
    player.setFile(file);
    player.setSeekType(tqav::KeyFrameSeek);
    bool started = false;
    QObject::connect(&player, &tqav::AVPlayer::started, [&started] { started = true; });
    player.play();
    *ok = spinUntil([&] { return started; }, 10000);
    if (!*ok)
        return ms;
    spinUntil([] { return false; }, 500);
    player.pause(true);
    spinUntil([] { return false; }, 200);
    for (qint64 target : seekTargets()) {
        if (target + 1000 > player.duration())
            continue;
        const int before = renderer->received;
        const qint64 t0 = nowNs();
        player.seek(target);
        if (!spinUntil([&] { return renderer->received > before; }, 5000)) {
            *ok = false;
            break;
        }
        ms.push_back(double(renderer->lastReceivedNs - t0) / 1e6);
        spinUntil([] { return false; }, 100);
    }
    player.stop();
    player.setRenderer(nullptr);
    return ms;
}

// The bare work of a paused key-frame seek: decoding the key frame at or
// before each target with a fresh single-threaded decoder, the file already
// open and the packet already read (the floor any player pays).
std::vector<double> bareKeyFrameDecodes(const QString &file)
{
    std::vector<double> ms;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return ms;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return ms;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return ms;
    }
    AVStream *stream = format->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (qint64 target : seekTargets()) {
        const int64_t ts = av_rescale_q(target, AVRational {1, 1000}, stream->time_base);
        if (av_seek_frame(format, index, ts, AVSEEK_FLAG_BACKWARD) < 0)
            continue;
        bool read = false;
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) {
                read = true;
                break;
            }
            av_packet_unref(packet);
        }
        if (!read)
            continue;
        AVCodecContext *context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, stream->codecpar);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        const qint64 t0 = nowNs();
        avcodec_send_packet(context, packet);
        avcodec_send_packet(context, nullptr);
        const bool got = avcodec_receive_frame(context, frame) >= 0;
        const qint64 t1 = nowNs();
        if (got)
            ms.push_back(double(t1 - t0) / 1e6);
        av_frame_unref(frame);
        av_packet_unref(packet);
        avcodec_free_context(&context);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()
        || !QFileInfo(QString::fromLocal8Bit(argv[2])).isFile()) {
        say(QStringLiteral("usage: bench_tq_player MP4 AVI [runs]   (bench/run-core makes the files)"));
        return 2;
    }
    const QString mp4 = QString::fromLocal8Bit(argv[1]);
    const QString avi = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? qMax(1, QString::fromLocal8Bit(argv[3]).toInt()) : 20;
    int status = 0;

    tqav::Widgets::registerRenderers();
    TQPlayer *player = TQPlayer::instance();
    TQVideoItem mp4Item(mp4, nullptr, mp4);
    TQVideoItem aviItem(avi, nullptr, avi);

    // The controller's own renderer widget, as the window shows it; a timing
    // renderer of the same kind and size stands in where a figure needs the
    // moment a frame arrives.
    QWidget *video = player->videoWidget();
    video->resize(960, 540);
    video->show();
    CountingRenderer timing;
    timing.resize(960, 540);
    timing.setOutAspectRatioMode(tqav::CustomAspectRation);
    timing.setOutAspectRatio(16.0 / 9.0);
    timing.show();
    QCoreApplication::processEvents();
    say(QStringLiteral("info: %1 (%2 MB), %3 (%4 MB); Widget renderers 960x540 on the \"%5\" platform; %6 CPUs")
            .arg(QFileInfo(mp4).fileName())
            .arg(QFileInfo(mp4).size() / 1e6, 0, 'f', 1)
            .arg(QFileInfo(avi).fileName())
            .arg(QFileInfo(avi).size() / 1e6, 0, 'f', 1)
            .arg(QGuiApplication::platformName())
            .arg(QThread::idealThreadCount()));

    // Load to first frame.
    tqav::VideoRenderer *own = player->avPlayer()->renderer();
    player->avPlayer()->setRenderer(&timing);
    for (const auto &[name, file, item] : {std::make_tuple(QStringLiteral("mp4 1080p30 H.264"), mp4, &mp4Item),
                                           std::make_tuple(QStringLiteral("avi two channels"), avi, &aviItem)}) {
        bool ok = true;
        const double ours = loadToFirstFrameMs(player, &timing, item, runs, &ok);
        const double peer = ffmpegFirstFrameMs(file, runs, &ok);
        if (!ok) {
            status = 1;
            continue;
        }
        const double ratio = ours / peer;
        say(QStringLiteral("load to first frame, %1 (median of %2): ours %3 ms, ffmpeg -frames:v 1 %4 ms, "
                           "ours/ffmpeg %5x (target <= 0.5x) %6")
                .arg(name)
                .arg(runs)
                .arg(ours, 0, 'f', 1)
                .arg(peer, 0, 'f', 1)
                .arg(ratio, 0, 'f', 2)
                .arg(met(ratio <= 0.5)));
    }

    // Paused key-frame seeks.
    {
        bool ok = true;
        const std::vector<double> ours = controllerSeeks(player, &timing, &mp4Item, &ok);
        bool libraryOk = true;
        const std::vector<double> library = librarySeeks(mp4, &timing, &libraryOk);
        const std::vector<double> bare = bareKeyFrameDecodes(mp4);
        if (!ok || !libraryOk || ours.empty() || library.empty() || bare.empty()) {
            say(QStringLiteral("error: a seek brought no frame"));
            status = 1;
        } else {
            const double oursMs = bench::median(ours);
            say(QStringLiteral("info: the key frames alone, decoded single-threaded outside any player: median %1 ms")
                    .arg(bench::median(bare), 0, 'f', 1));
            say(QStringLiteral("seek key-frame, paused (%1 targets, median, click to the frame at the renderer): "
                               "controller %2 ms, media library alone %3 ms, bare key-frame decode %4 ms "
                               "(target < 25 ms) %5")
                    .arg(ours.size())
                    .arg(oursMs, 0, 'f', 1)
                    .arg(bench::median(library), 0, 'f', 1)
                    .arg(bench::median(bare), 0, 'f', 1)
                    .arg(met(oursMs < 25.0)));
        }
    }
    player->avPlayer()->setRenderer(own);

    // 1x playback: the controller against the library alone, alternating.
    {
        tqav::WidgetRenderer alone;
        alone.resize(960, 540);
        alone.setOutAspectRatioMode(tqav::CustomAspectRation);
        alone.setOutAspectRatio(16.0 / 9.0);
        alone.show();
        QCoreApplication::processEvents();
        std::vector<Cpu> library;
        std::vector<Cpu> controller;
        for (int i = 0; i < 2; ++i) {
            library.push_back(playLibraryAlone(mp4, &alone));
            controller.push_back(playThroughController(player, &mp4Item));
        }
        double libraryCpu = 0, controllerCpu = 0, libraryGui = 0, controllerGui = 0, media = 0;
        bool ok = true;
        for (int i = 0; i < 2; ++i) {
            ok = ok && library[i].ok && controller[i].ok;
            libraryCpu += library[i].cpu / library[i].media;
            controllerCpu += controller[i].cpu / controller[i].media;
            libraryGui += library[i].gui / library[i].media;
            controllerGui += controller[i].gui / controller[i].media;
            media = library[i].media;
            say(QStringLiteral("info: run %1: library alone %2 ms CPU per media second (GUI thread %3), "
                               "controller %4 (GUI thread %5)")
                    .arg(i + 1)
                    .arg(library[i].cpu / library[i].media * 1000.0, 0, 'f', 1)
                    .arg(library[i].gui / library[i].media * 1000.0, 0, 'f', 1)
                    .arg(controller[i].cpu / controller[i].media * 1000.0, 0, 'f', 1)
                    .arg(controller[i].gui / controller[i].media * 1000.0, 0, 'f', 1));
        }
        if (!ok) {
            say(QStringLiteral("error: a playback did not reach its end"));
            status = 1;
        } else {
            libraryCpu /= 2;
            controllerCpu /= 2;
            libraryGui /= 2;
            controllerGui /= 2;
            const double overhead = (controllerCpu - libraryCpu) / libraryCpu * 100.0;
            say(QStringLiteral("playback 1x, %1 s (two runs each, alternating): controller %2 ms CPU per media "
                               "second, media library alone %3, controller/library %4x, overhead %5 % "
                               "(target < 2 %) %6; GUI thread %7 against %8")
                    .arg(media, 0, 'f', 1)
                    .arg(controllerCpu * 1000.0, 0, 'f', 1)
                    .arg(libraryCpu * 1000.0, 0, 'f', 1)
                    .arg(controllerCpu / libraryCpu, 0, 'f', 3)
                    .arg(overhead, 0, 'f', 1)
                    .arg(met(overhead < 2.0))
                    .arg(controllerGui * 1000.0, 0, 'f', 1)
                    .arg(libraryGui * 1000.0, 0, 'f', 1));
        }
    }
    return status;
}
