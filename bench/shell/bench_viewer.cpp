// The whole viewer, timed the way a person meets it.
//
//   bench_viewer start [recordings...]   start to first picture with a fake
//       card of that many recordings (default 100 and 400), median of 5
//       program starts each, broken down by step; the peer is the ffmpeg
//       command opening the first recording and decoding its first frame.
//   bench_viewer soak [recordings] [seconds]   a folder of recordings played
//       to the end at 4x, twice: resident memory after each pass and the
//       gaps between recordings beyond the 300 ms the window waits.
//   bench_viewer play [seconds] [runs]   a 1080p30 recording played at 1x
//       to its end in the whole viewer: CPU per media second, against mpv's
//       default video output playing the same file in a window of the same
//       size (and, as information, the viewer with the OpenGL renderer and
//       mpv's OpenGL output on the software rasteriser).
//
// Needs an X display (bench/run-shell starts a private one), ffmpeg and
// mkfs.fat; play needs mpv. Every run of the window is a process of its own: the window, the
// player and the list exist once per process, as in the program.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_util.h"
#include "core/tq_player.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "listpanel/tq_video_list_widget.h"
#include "media/av_player.h"
#include "media/opengl_widget_renderer.h"
#include "media/widgets.h"
#include "platform/tq_opengl_choice.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_released_slider.h"
#include "services/tq_chipset.h"
#include "services/tq_language.h"
#include "services/tq_style_sheet.h"
#include "shell/main_window.h"
#include "shell/tq_frame_less.h"
#include "shell/tq_instance.h"
#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/viewer_recordings.h"
#include "support/viewer_start.h"

using namespace bench;

namespace {

constexpr int kRuns = 5;
constexpr char kStartVariable[] = "TOVAREK_BENCH_START_NS";
// The steps of one start, each ending at a mark: the window shown, the load
// run begun, the load run ended, the chosen recording's track read begun
// (the choice made, its open test passed, the player stopped), that read
// ended, the player's media loaded, the first frame painted.
const QStringList kSteps = {QStringLiteral("start-up"),   QStringLiteral("first show to run"),
                            QStringLiteral("load run"),   QStringLiteral("open test"),
                            QStringLiteral("track"),      QStringLiteral("load"),
                            QStringLiteral("first frame")};

// CLOCK_MONOTONIC in ns, comparable across the processes of one machine.
qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Watches the renderer's widget for the first paint after the player said
// the media plays: the first frame on screen.
class FramePaintWatch : public QObject
{
public:
    QWidget *widget = nullptr;
    bool armed = false;
    std::function<void()> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed && watched == widget && event->type() == QEvent::Paint) {
            armed = false;
            QTimer::singleShot(0, this, [this] { painted(); });
        }
        return false;
    }
};

// The text of one step between two marks of a start: the milliseconds, or
// kNotReached when either mark was never set (the step did not happen, or
// happened unseen), so that an unset mark is never subtracted.
constexpr char kNotReached[] = "-";

QString stepText(qint64 from, qint64 to)
{
    if (from == 0 || to == 0)
        return QString::fromLatin1(kNotReached);
    return QString::number((to - from) / 1e6, 'f', 1);
}

// Child: one program start, printing the step times in ms and the total on
// one line.
int startChild(int argc, char *argv[])
{
    const qint64 t0 = qEnvironmentVariable(kStartVariable).toLongLong();
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loadTranslator(loadLanguage());

    std::atomic<qint64> runStart {0}, runEnd {0};
    qint64 shown = 0, loaded = 0;
    TQVideoItem *chosen = nullptr;
    // When each recording's GPS track read began and ended, by recording,
    // on the pool thread. The window starts the read from inside
    // listSelected, ahead of any receiver connected later, and a short read
    // can end before such a receiver runs: so every recording is watched
    // from the end of the load run on.
    struct TrackRead {
        qint64 start = 0;
        qint64 end = 0;
    };
    std::mutex trackMutex;
    std::unordered_map<const TQVideoItem *, TrackRead> trackReads;
    TQVideoFileList *list = TQVideoFileList::instance();
    QObject::connect(
        list, &TQVideoFileList::listUpdateStarted, list, [&] { runStart = monotonicNs(); }, Qt::DirectConnection);
    // Connected before the window's own receivers: this runs on the run's
    // thread before the window hears of the end, and so before any
    // recording is chosen.
    QObject::connect(
        list, &TQVideoFileList::listUpdateEnd, list,
        [&] {
            runEnd = monotonicNs();
            for (const TQVideoGroup *group : list->groups) {
                for (TQVideoItem *item : group->items) {
                    QObject::connect(
                        item, &TQVideoItem::loadAVIInfoStarted, item,
                        [&, item] {
                            const qint64 now = monotonicNs();
                            const std::lock_guard<std::mutex> lock(trackMutex);
                            trackReads[item] = TrackRead {now, 0};
                        },
                        Qt::DirectConnection);
                    QObject::connect(
                        item, &TQVideoItem::loadAVIInfoEnd, item,
                        [&, item] {
                            const qint64 now = monotonicNs();
                            const std::lock_guard<std::mutex> lock(trackMutex);
                            trackReads[item].end = now;
                        },
                        Qt::DirectConnection);
                }
            }
        },
        Qt::DirectConnection);

    MainWindow *window = fixture::startViewer();
    shown = monotonicNs();
    auto *panel = window->findChild<TQVideoListWidget *>();
    QObject::connect(panel, &TQVideoListWidget::listSelected, panel, [&](TQVideoItem *item) { chosen = item; });
    FramePaintWatch watch;
    watch.widget = TQPlayer::instance()->videoWidget();
    app.installEventFilter(&watch);
    QObject::connect(TQPlayer::instance(), &TQPlayer::mediaLoadEnd, panel, [&] {
        loaded = monotonicNs();
        watch.armed = true;
        watch.widget->update();
    });
    int code = 1;
    watch.painted = [&] {
        const qint64 frame = monotonicNs();
        TrackRead read;
        {
            const std::lock_guard<std::mutex> lock(trackMutex);
            const auto found = trackReads.find(chosen);
            if (found != trackReads.end())
                read = found->second;
        }
        const qint64 marks[] = {t0, shown, runStart, runEnd, read.start, read.end, loaded, frame};
        QStringList out;
        for (int i = 1; i < 8; ++i)
            out << stepText(marks[i - 1], marks[i]);
        out << stepText(t0, frame);
        std::printf("steps %s\n", qPrintable(out.join(QLatin1Char(' '))));
        std::fflush(stdout);
        code = 0;
        app.quit();
    };
    QTimer::singleShot(120000, &app, &QApplication::quit);
    app.exec();
    std::_Exit(code); // the player and the window are never torn down
}

bool runStartBench(const QStringList &sizes)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    say(QStringLiteral("info: start to first picture, median of %1 program starts; a fake removable card "
                       "labelled PLIM, recordings of 2 s 320x180 H.264+AAC with a GPS text track")
            .arg(kRuns));
    std::vector<double> perCardTotals;
    for (const QString &sizeText : sizes) {
        const int size = sizeText.toInt();
        const QString base = dir.filePath(QStringLiteral("card-%1").arg(size));
        QDir().mkpath(base);
        fixture::FakeSystem system(base);
        QString mount;
        QString error;
        if (!fixture::makeFakeCard(system, &mount, &error)) {
            say(QStringLiteral("error: ") + error);
            return false;
        }
        fixture::ViewerRecording spec;
        spec.seconds = 2;
        const QStringList paths = fixture::makeViewerCardFolders(mount, size, 0, spec, &error);
        if (paths.isEmpty()) {
            say(QStringLiteral("error: ") + error);
            return false;
        }
        std::vector<std::vector<double>> steps(kSteps.size());
        std::vector<double> totals;
        std::vector<double> peers;
        for (int run = 0; run < kRuns; ++run) {
            // Settings of a first start each time: no stored geometry.
            QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            const qint64 t0 = monotonicNs();
            env.insert(QString::fromLatin1(kStartVariable), QString::number(t0));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("start-child")});
            if (!child.waitForFinished(180000) || child.exitCode() != 0) {
                say(QStringLiteral("error: the viewer did not show a picture: ")
                    + QString::fromLocal8Bit(child.readAllStandardError().right(2000)));
                return false;
            }
            const QString line = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
            const QStringList fields = line.section(QLatin1String("steps "), 1).split(QLatin1Char(' '));
            // The steps, then the whole start; a step not reached counts in
            // no median.
            if (fields.size() != kSteps.size() + 1) {
                say(QStringLiteral("error: the viewer reported no steps: ") + line);
                return false;
            }
            for (int i = 0; i < kSteps.size(); ++i) {
                if (fields.at(i) != QLatin1String(kNotReached))
                    steps[size_t(i)].push_back(fields.at(i).toDouble());
            }
            totals.push_back(fields.last().toDouble());

            QElapsedTimer peer;
            peer.start();
            const ToolRun r =
                runTool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                         QStringLiteral("-i"), paths.first(), QStringLiteral("-frames:v"), QStringLiteral("1"),
                         QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                        true);
            Q_UNUSED(r);
            peers.push_back(peer.nsecsElapsed() / 1e6);
        }
        QStringList breakdown;
        for (int i = 0; i < kSteps.size(); ++i) {
            const std::vector<double> &times = steps[size_t(i)];
            if (times.empty()) {
                breakdown << kSteps.at(i) + QStringLiteral(" not reached");
                continue;
            }
            QString step = QStringLiteral("%1 %2 ms").arg(kSteps.at(i)).arg(median(times), 0, 'f', 1);
            if (times.size() < size_t(kRuns))
                step += QStringLiteral(" (reached in %1 of %2 starts)").arg(times.size()).arg(kRuns);
            breakdown << step;
        }
        const double total = median(totals);
        const double peer = median(peers);
        say(QStringLiteral("info: %1 recordings: %2").arg(size).arg(breakdown.join(QStringLiteral(", "))));
        say(QStringLiteral("start %1: ours %2 ms to the first frame on screen, ffmpeg open + first frame %3 ms, "
                           "ours/peer %4x (target < 1500 ms) %5")
                .arg(size)
                .arg(total, 0, 'f', 1)
                .arg(peer, 0, 'f', 1)
                .arg(total / peer, 0, 'f', 1)
                .arg(total < 1500 ? QStringLiteral("met") : QStringLiteral("NOT met")));
        perCardTotals.push_back(total);
    }
    return true;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// No card: the folder dialog the window opens at start is cancelled and
// `folder` comes as a drop instead (a window under a modal dialog takes
// none); message boxes are closed.
void dropWhenAsked(MainWindow *window, const QString &folder)
{
    auto drop = [window, folder] {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(folder)});
        const QPoint at(window->width() / 3, window->height() / 3);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
        delete data;
    };
    auto *dialogs = new QTimer(window);
    auto dropped = std::make_shared<bool>(false);
    QObject::connect(dialogs, &QTimer::timeout, window, [dropped, drop] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->reject();
            if (!*dropped) {
                *dropped = true;
                QTimer::singleShot(200, qApp, drop);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->reject();
        }
    });
    dialogs->start(100);
}

int soakChild(int argc, char *argv[], const QString &folder)
{
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    loadTranslator(loadLanguage());
    fixture::FakeSystem noCard(folder + QStringLiteral("/system"));
    noCard.install();
    TQVideoFileList *list = TQVideoFileList::instance();
    TQPlayer *player = TQPlayer::instance();
    MainWindow *window = fixture::startViewer();
    auto *controls = window->findChild<TQControlWidget *>();
    dropWhenAsked(window, folder + QStringLiteral("/card"));

    int pass = 0;
    qint64 rss[2] = {0, 0};
    std::vector<double> gaps;
    QElapsedTimer sinceEnd;
    int recordings = 0;
    QObject::connect(player, &TQPlayer::onNatualEnd, &app, [&] { sinceEnd.start(); });
    QObject::connect(player, &TQPlayer::mediaLoadEnd, &app, [&] {
        ++recordings;
        if (sinceEnd.isValid())
            gaps.push_back(sinceEnd.nsecsElapsed() / 1e6);
        sinceEnd.invalidate();
        // Every recording at 4x, set the way the speed slider's last step
        // sets it (its value, then its release).
        controls->speedSlider->setValue(6);
        emit controls->speedSlider->mouseReleased();
    });
    QObject::connect(list, &TQVideoFileList::noMoreItems, &app, [&] {
        sinceEnd.invalidate();
        rss[pass] = residentKb();
        ++pass;
        if (pass == 2) {
            app.quit();
            return;
        }
        QTimer::singleShot(0, list, &TQVideoFileList::playFirstAdded);
    });
    app.exec();
    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.empty() ? 0 : gaps.back();
    std::printf("soak %d %lld %lld %.1f %.1f %zu\n", recordings, rss[0], rss[1], gaps.empty() ? 0.0 : median(gaps),
                worst, gaps.size());
    std::fflush(stdout);
    std::_Exit(pass == 2 ? 0 : 1);
}

bool runSoak(int count, int seconds)
{
    QTemporaryDir dir;
    QString error;
    fixture::ViewerRecording spec;
    spec.seconds = seconds;
    QDir().mkpath(dir.filePath(QStringLiteral("system")));
    if (fixture::makeViewerCardFolders(dir.filePath(QStringLiteral("card")), count, 0, spec, &error).isEmpty()) {
        say(QStringLiteral("error: ") + error);
        return false;
    }
    say(QStringLiteral("info: soak: %1 recordings of %2 s (320x180 H.264+AAC, GPS) dropped as a folder, played "
                       "through at 4x twice in one process")
            .arg(count)
            .arg(seconds));
    QElapsedTimer wall;
    wall.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("soak-child"), dir.path()});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        say(QStringLiteral("error: the soak did not finish both passes"));
        return false;
    }
    const QStringList f = QString::fromLocal8Bit(child.readAllStandardOutput())
                              .section(QLatin1String("soak "), 1)
                              .trimmed()
                              .split(QLatin1Char(' '));
    if (f.size() < 6)
        return false;
    const double first = f.at(1).toDouble();
    const double second = f.at(2).toDouble();
    const double growth = (second - first) / first * 100.0;
    const double worstBeyond = f.at(4).toDouble() - 300.0;
    say(QStringLiteral("info: %1 recordings opened in %2 s; %3 gaps from the end of one to the next playing")
            .arg(f.at(0))
            .arg(wall.elapsed() / 1000.0, 0, 'f', 1)
            .arg(f.at(5)));
    say(QStringLiteral("soak memory: resident %1 MiB after pass 1, %2 MiB after pass 2, %3% (target within 10%) %4")
            .arg(first / 1024.0, 0, 'f', 1)
            .arg(second / 1024.0, 0, 'f', 1)
            .arg(growth, 0, 'f', 1)
            .arg(std::abs(growth) <= 10 ? QStringLiteral("met") : QStringLiteral("NOT met")));
    say(QStringLiteral("soak gaps: end to next playing median %1 ms, worst %2 ms, worst beyond the 300 ms wait %3 "
                       "ms (target <= 100 ms) %4")
            .arg(f.at(3))
            .arg(f.at(4))
            .arg(worstBeyond, 0, 'f', 1)
            .arg(worstBeyond <= 100 ? QStringLiteral("met") : QStringLiteral("NOT met")));
    return true;
}

// The GUI thread's own CPU time, in seconds.
double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    QWidget *widget = nullptr;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Child: the viewer started as main starts it, the card folder dropped, its
// one recording played at 1x to its end. Prints "play CPU GUI-CPU WALL MEDIA
// PAINTS WIDTH HEIGHT RENDERER" (seconds), then the GL renderer string on a
// line of its own. With `openGL` the "Widget" id makes the OpenGL renderer:
// the choice the viewer made before it told software rasterisers apart.
int playChild(int argc, char *argv[], const QString &folder, bool openGL)
{
    platform::chooseOpenGL(checkIntelG4x());
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    loadTranslator(loadLanguage());
    fixture::FakeSystem noCard(folder + QStringLiteral("/system"));
    noCard.install();
    const QString gl = platform::openGLRenderer();
    tqav::Widgets::registerRenderers();
    if (openGL)
        tqav::VideoRenderer::registerRenderer(QStringLiteral("Widget"), [] { return new tqav::OpenGLWidgetRenderer; });
    TQPlayer *player = TQPlayer::instance();
    MainWindow *window = fixture::startViewer();
    dropWhenAsked(window, folder + QStringLiteral("/card"));
    PaintCounter counter;
    counter.widget = player->videoWidget();
    app.installEventFilter(&counter);

    double cpu0 = -1, gui0 = 0;
    qint64 wall0 = 0;
    int paints0 = 0;
    int code = 1;
    QObject::connect(player->avPlayer(), &tqav::AVPlayer::started, &app, [&] {
        if (cpu0 >= 0)
            return;
        cpu0 = cpuSeconds(RUSAGE_SELF);
        gui0 = threadCpuSeconds();
        wall0 = nowNs();
        paints0 = counter.paints;
    });
    QObject::connect(player, &TQPlayer::onNatualEnd, &app, [&] {
        if (cpu0 < 0)
            return;
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
        const double gui = threadCpuSeconds() - gui0;
        const double wall = (nowNs() - wall0) / 1e9;
        const double media = player->avPlayer()->duration() / 1000.0;
        QWidget *video = player->videoWidget();
        std::printf("play %.4f %.4f %.3f %.3f %d %d %d %s\n%s\n", cpu, gui, wall, media, counter.paints - paints0,
                    video->width(), video->height(), video->metaObject()->className(), qPrintable(gl));
        std::fflush(stdout);
        code = 0;
        app.quit();
    });
    QTimer::singleShot(30 * 60 * 1000, &app, &QApplication::quit);
    app.exec();
    std::_Exit(code);
}

struct ViewerPlay {
    bool ok = false;
    double cpu = 0; // from started() to the end, whole process
    double gui = 0;
    double wall = 0;
    double media = 0;
    int paints = 0;
    QSize area;
    QString renderer;
    QString gl;
    double processCpu = 0; // the child's whole life, start-up included
};

ViewerPlay playInViewer(const QString &folder, bool openGL)
{
    ViewerPlay result;
    QStringList args {QStringLiteral("play-child"), folder};
    if (openGL)
        args << QStringLiteral("opengl");
    const double children0 = cpuSeconds(RUSAGE_CHILDREN);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return result;
    result.processCpu = cpuSeconds(RUSAGE_CHILDREN) - children0;
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(QLatin1String("play ")))
            continue;
        const QStringList f = lines.at(i).split(QLatin1Char(' '));
        if (f.size() < 9)
            return result;
        result.cpu = f.at(1).toDouble();
        result.gui = f.at(2).toDouble();
        result.wall = f.at(3).toDouble();
        result.media = f.at(4).toDouble();
        result.paints = f.at(5).toInt();
        result.area = QSize(f.at(6).toInt(), f.at(7).toInt());
        result.renderer = f.at(8);
        result.gl = lines.value(i + 1);
        result.ok = result.media > 0 && result.paints > 0;
    }
    return result;
}

struct MpvPlay {
    bool ok = false;
    double cpu = 0; // the whole process, start-up included
    double wall = 0;
    QString vo;
    QString dropped;
};

MpvPlay playInMpv(const QString &file, const QSize &area, const QStringList &output)
{
    MpvPlay result;
    const double children0 = cpuSeconds(RUSAGE_CHILDREN);
    QStringList args {QStringLiteral("--no-config"), QStringLiteral("--no-input-terminal"), QStringLiteral("--ao=null"),
                      QStringLiteral("--geometry=%1x%2").arg(area.width()).arg(area.height())};
    args << output << file;
    const ToolRun run = runTool(QStringLiteral("mpv"), args);
    if (!run.started || run.exitCode != 0)
        return result;
    result.cpu = cpuSeconds(RUSAGE_CHILDREN) - children0;
    result.wall = run.ns / 1e9;
    const QString text = QString::fromLocal8Bit(run.out + run.err).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("VO: ")))
            result.vo = line.mid(4).trimmed();
        const int at = line.indexOf(QLatin1String("Dropped: "));
        if (at >= 0)
            result.dropped = line.mid(at + 9).section(QLatin1Char(' '), 0, 0);
    }
    result.ok = !result.vo.isEmpty();
    return result;
}

bool runPlay(int seconds, int runs)
{
    QTemporaryDir dir;
    QString error;
    fixture::ViewerRecording spec;
    spec.seconds = seconds;
    spec.width = 1920;
    spec.height = 1080;
    spec.fps = 30;
    spec.megabits = 12;
    QDir().mkpath(dir.filePath(QStringLiteral("system")));
    const QStringList paths = fixture::makeViewerCardFolders(dir.filePath(QStringLiteral("card")), 1, 0, spec, &error);
    if (paths.isEmpty()) {
        say(QStringLiteral("error: ") + error);
        return false;
    }
    const QString file = paths.first();
    say(QStringLiteral("info: play: one %1 s recording, 1080p30 H.264 at 12 Mbit/s (moving picture with grain, a key "
                       "frame a second, no B-frames) with AAC sound and GPS, %2 MB; %3 runs of each, alternating")
            .arg(seconds)
            .arg(QFileInfo(file).size() / 1e6, 0, 'f', 1)
            .arg(runs));
    std::vector<double> ours, oursGl, mpvDefault, mpvGpu;
    QSize area(960, 540);
    for (int run = 0; run < runs; ++run) {
        const ViewerPlay chosen = playInViewer(dir.path(), false);
        const ViewerPlay gl = playInViewer(dir.path(), true);
        if (!chosen.ok || !gl.ok) {
            say(QStringLiteral("error: the viewer did not play the recording to its end with pictures on screen"));
            return false;
        }
        area = chosen.area;
        const MpvPlay peer = playInMpv(file, area, {});
        const MpvPlay peerGpu = playInMpv(file, area, {QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-sw")});
        if (!peer.ok || !peerGpu.ok) {
            say(QStringLiteral("error: mpv did not play the recording"));
            return false;
        }
        for (const ViewerPlay *play : {&chosen, &gl}) {
            say(QStringLiteral("info: run %1, viewer with %2 (GL renderer \"%3\"), video area %4x%5: %6 media s in %7 "
                               "wall s, %8 paints; %9 ms CPU per media second, of which the GUI thread %10; the "
                               "whole process, start-up included, %11 ms per media second")
                    .arg(run + 1)
                    .arg(play->renderer, play->gl)
                    .arg(play->area.width())
                    .arg(play->area.height())
                    .arg(play->media, 0, 'f', 1)
                    .arg(play->wall, 0, 'f', 1)
                    .arg(play->paints)
                    .arg(play->cpu / play->media * 1000, 0, 'f', 1)
                    .arg(play->gui / play->media * 1000, 0, 'f', 1)
                    .arg(play->processCpu / play->media * 1000, 0, 'f', 1));
        }
        for (const MpvPlay *play : {&peer, &peerGpu}) {
            say(QStringLiteral("info: run %1, mpv %2 (VO: %3): %4 wall s, dropped %5; %6 ms CPU per media second, "
                               "start-up included")
                    .arg(run + 1)
                    .arg(play == &peer ? QStringLiteral("default output") : QStringLiteral("--vo=gpu --gpu-sw"))
                    .arg(play->vo)
                    .arg(play->wall, 0, 'f', 1)
                    .arg(play->dropped.isEmpty() ? QStringLiteral("0") : play->dropped)
                    .arg(play->cpu / chosen.media * 1000, 0, 'f', 1));
        }
        ours.push_back(chosen.cpu / chosen.media * 1000);
        oursGl.push_back(gl.cpu / gl.media * 1000);
        mpvDefault.push_back(peer.cpu / chosen.media * 1000);
        mpvGpu.push_back(peerGpu.cpu / chosen.media * 1000);
    }
    const double o = median(ours);
    const double p = median(mpvDefault);
    say(QStringLiteral("info: medians: viewer with the OpenGL renderer %1 ms, mpv --vo=gpu --gpu-sw %2 ms CPU per "
                       "media second; the renderer the viewer chose costs %3x the OpenGL one")
            .arg(median(oursGl), 0, 'f', 1)
            .arg(median(mpvGpu), 0, 'f', 1)
            .arg(o / median(oursGl), 0, 'f', 2));
    say(QStringLiteral("play 1x 1080p30, X server without a GPU: ours %1 ms CPU per media second, mpv default output "
                       "%2 ms, ours/mpv %3x (target <= 1.0x) %4")
            .arg(o, 0, 'f', 1)
            .arg(p, 0, 'f', 1)
            .arg(o / p, 0, 'f', 2)
            .arg(o <= p ? QStringLiteral("met") : QStringLiteral("NOT met")));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("start");
    if (mode == QLatin1String("start-child")) {
        int childArgc = 1;
        return startChild(childArgc, argv);
    }
    if (mode == QLatin1String("play-child")) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        const bool openGL = argc > 3 && qstrcmp(argv[3], "opengl") == 0;
        int childArgc = 1;
        return playChild(childArgc, argv, folder, openGL);
    }
    if (mode == QLatin1String("soak-child")) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        int childArgc = 1;
        return soakChild(childArgc, argv, folder);
    }
    QCoreApplication app(argc, argv);
    QStringList rest = app.arguments().mid(2);
    const QString missing = fixture::missingViewerTools(true);
    if (!missing.isEmpty()) {
        say(QStringLiteral("error: needs ") + missing);
        return 1;
    }
    if (mode == QLatin1String("play")) {
        if (fixture::findTool(QStringLiteral("mpv")).isEmpty()) {
            say(QStringLiteral("error: needs mpv"));
            return 1;
        }
        const int seconds = rest.value(0, QStringLiteral("60")).toInt();
        const int runs = rest.value(1, QStringLiteral("3")).toInt();
        return runPlay(seconds, runs) ? 0 : 1;
    }
    if (mode == QLatin1String("soak")) {
        const int count = rest.value(0, QStringLiteral("30")).toInt();
        const int seconds = rest.value(1, QStringLiteral("60")).toInt();
        return runSoak(count, seconds) ? 0 : 1;
    }
    if (rest.isEmpty())
        rest = QStringList {QStringLiteral("100"), QStringLiteral("400")};
    return runStartBench(rest) ? 0 : 1;
}
