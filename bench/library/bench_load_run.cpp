// The load run of the recording list (TQVideoFileList::addFiles) over a card
// tree, against ExifTool reading the same tree.
//
// The tree is a card as the camera leaves it: DCIM/ with four of every five
// recordings named yyyyMMdd_HHmmss.avi, EVENT/ with the fifth named
// MMdd_HHmmss.avi, one minute apart. Every recording is the same small
// two-channel AVI: RIFF { hdrl (avih, four stream lists, the first with a
// strd chunk "DORNAVELT 2CH" + RMC lines), JUNK, movi (video, audio and
// text chunks), idx1 }.
//
// Ours: a separate process per run and size (so its peak memory is its
// own): scanFolders of the card root (as the main window does before a
// load, reported apart), then one timed addFiles over the URLs, which
// classifies, makes and probes every item, adds it and sorts the groups.
// The run pauses 5 ms after each new progress percentage and has no way to
// leave the pause out, so the process measures the same number of 5 ms
// sleeps right after the run and subtracts their time.
// Memory: ru_maxrss before and after the load run; the growth per
// recording, less the bytes of the two path strings each item keeps.
// ExifTool: one process over the tree (exiftool -fast -r TREE), its output
// read through a pipe and checked for one duration per recording.
//
// Usage: bench_load_run [sizes...]   (default 1000 10000)
//        bench_load_run --child TREE   (one measured run; prints key=value)
//        bench_load_run --child-upper TREE   (the same from upper-case paths)

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "bench_camera.h"
#include "bench_util.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "support/fixture_files.h"
#include "support/nmea_writer.h"
#include "support/riff_writer.h"

namespace {

using namespace bench;

constexpr int kDefaultSizes[] = {1000, 10000};
constexpr int kOurRuns = 3;
constexpr int kEventEvery = 5;
constexpr int kSeconds = 2;
constexpr int kFps = 30;
constexpr unsigned long kPauseMs = 5;
constexpr double kTargetRatio = 20.0;
constexpr double kTargetBytesPerRecording = 1024.0;

QByteArray rmc(int second)
{
    return fixture::rmcAt(50.08 + second * 0.00012, 14.42 + second * 0.00018, 55.0 + second % 20, 42.0,
                          8 * 3600 + second);
}

// A small recording shaped like the camera's (stream list, chunk order),
// payloads scaled down: the load reads headers only.
QByteArray recording()
{
    fixture::AviBuilder b;
    const quint32 frames = kSeconds * kFps;
    b.main.streams = 4;
    b.main.totalFrames = frames;
    b.main.width = 1920;
    b.main.height = 1080;

    QByteArray strdText = "DORNAVELT 2CH\r\n";
    for (int s = 0; s < kSeconds; ++s)
        strdText += rmc(s) + "\r\n";
    fixture::AviStream front = bench::cameraVideo(1920, 1080, kFps, frames);
    front.strd = fixture::strd(strdText);
    const fixture::AviStream rear = bench::cameraVideo(1280, 720, kFps, frames);
    b.streams = {front, rear, bench::cameraAudio(kSeconds), bench::cameraText(kSeconds)};
    b.extraTop = fixture::riffChunk("JUNK", QByteArray(1024, 0));
    for (quint32 f = 0; f < frames; ++f) {
        const bool key = f % kFps == 0;
        b.chunks.append({"00dc", QByteArray(key ? 96 : 48, '\x41'), key ? 0x10u : 0u});
        b.chunks.append({"01dc", QByteArray(key ? 64 : 32, '\x41'), key ? 0x10u : 0u});
        if (f % 10 == 9)
            b.chunks.append({"02wb", QByteArray(64, 0), 0x10u});
        if (f % kFps == kFps - 1)
            b.chunks.append({"03tx", rmc(int(f / kFps)), 0x10u});
    }
    return b.build();
}

bool makeTree(const QString &root, int count, const QByteArray &bytes)
{
    const QString dcim = root + QStringLiteral("/DCIM/");
    const QString event = root + QStringLiteral("/EVENT/");
    if (!QDir().mkpath(dcim) || !QDir().mkpath(event))
        return false;
    const QDateTime start(QDate(2019, 9, 9), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        const QDateTime t = start.addSecs(qint64(i) * 60);
        const QString path = i % kEventEvery == kEventEvery - 1
            ? event + t.toString(QStringLiteral("MMdd_HHmmss")) + QStringLiteral(".avi")
            : dcim + t.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".avi");
        if (!fixture::writeFile(path, bytes))
            return false;
    }
    return true;
}

long maxRssKb()
{
    struct rusage usage;
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// Heap bytes of one QString's data: the array header, the characters and
// their terminator, in 16-byte malloc steps with the allocator's own word.
qint64 stringBytes(const QString &s)
{
    const qint64 payload = 24 + (qint64(s.size()) + 1) * 2 + 8;
    return (payload + 15) / 16 * 16;
}

int pauseCount(int urls)
{
    int count = 0;
    int last = -1;
    for (int i = 1; i <= urls; ++i) {
        const int percent = int(double(i) / double(urls) * 100.0);
        if (percent != last) {
            last = percent;
            ++count;
        }
    }
    return count;
}

// One measured load run in this process. With upperCase the URLs are the
// upper-case paths a list file written from a card holds, which this disk
// (telling case apart) finds only by looking names up in their folders.
int child(const QString &root, bool upperCase)
{
    QElapsedTimer timer;
    timer.start();
    QList<QUrl> urls;
    TQVideoFileList::scanFolders(root, &urls);
    const double scanNs = double(timer.nsecsElapsed());
    if (upperCase) {
        for (QUrl &url : urls)
            url = QUrl::fromLocalFile(url.toLocalFile().toUpper());
    }

    TQVideoFileList *list = TQVideoFileList::instance();
    const long rssBefore = maxRssKb();
    timer.restart();
    list->addFiles(urls, false);
    const double loadNs = double(timer.nsecsElapsed());
    const long rssAfter = maxRssKb();

    const int pauses = pauseCount(urls.size());
    timer.restart();
    for (int i = 0; i < pauses; ++i)
        QThread::msleep(kPauseMs);
    const double pauseNs = double(timer.nsecsElapsed());

    int items = 0;
    qint64 pathBytes = 0;
    for (const TQVideoGroup *group : list->groups) {
        for (const TQVideoItem *item : group->items) {
            ++items;
            pathBytes += stringBytes(item->path);
            if (!item->diskPath.isSharedWith(item->path))
                pathBytes += stringBytes(item->diskPath);
        }
    }
    std::printf("urls=%d items=%d error=%d scan_ns=%.0f load_ns=%.0f pauses=%d pause_ns=%.0f "
                "rss_before_kb=%ld rss_after_kb=%ld path_bytes=%lld\n",
                urls.size(), items, list->lastError, scanNs, loadNs, pauses, pauseNs, rssBefore, rssAfter,
                static_cast<long long>(pathBytes));
    return 0;
}

struct ChildRun {
    bool ok = false;
    int urls = 0;
    int items = 0;
    double scanNs = 0;
    double loadNs = 0;
    int pauses = 0;
    double pauseNs = 0;
    qint64 rssBeforeKb = 0;
    qint64 rssAfterKb = 0;
    qint64 pathBytes = 0;
};

ChildRun runChild(const QString &root, bool upperCase = false)
{
    ChildRun r;
    const ToolRun run = runTool(QCoreApplication::applicationFilePath(),
                                {upperCase ? QStringLiteral("--child-upper") : QStringLiteral("--child"), root});
    if (!run.started || run.exitCode != 0)
        return r;
    QHash<QString, QString> values;
    for (const QString &pair : QString::fromLocal8Bit(run.out).simplified().split(QLatin1Char(' '))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    r.urls = values.value(QStringLiteral("urls")).toInt();
    r.items = values.value(QStringLiteral("items")).toInt();
    r.scanNs = values.value(QStringLiteral("scan_ns")).toDouble();
    r.loadNs = values.value(QStringLiteral("load_ns")).toDouble();
    r.pauses = values.value(QStringLiteral("pauses")).toInt();
    r.pauseNs = values.value(QStringLiteral("pause_ns")).toDouble();
    r.rssBeforeKb = values.value(QStringLiteral("rss_before_kb")).toLongLong();
    r.rssAfterKb = values.value(QStringLiteral("rss_after_kb")).toLongLong();
    r.pathBytes = values.value(QStringLiteral("path_bytes")).toLongLong();
    r.ok = values.contains(QStringLiteral("items"));
    return r;
}

struct SizeResult {
    int count = 0;
    double oursPerFileNs = 0;
    double growthPerRecording = 0; // bytes
    double beyondPathsPerRecording = 0;
    qint64 growthBytes = 0;
    qint64 pathBytes = 0;
};

bool measure(int count, const QByteArray &bytes, const QString &exiftool, SizeResult *out)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        say(QStringLiteral("load: cannot make a temporary folder"));
        return false;
    }
    const QString root = dir.filePath(QStringLiteral("card"));
    if (!makeTree(root, count, bytes)) {
        say(QStringLiteral("load: cannot write the card tree of %1 recordings").arg(count));
        return false;
    }
    // Warm the page cache for both sides alike.
    for (const QString &sub : {QStringLiteral("DCIM"), QStringLiteral("EVENT")}) {
        const QDir folder(root + QLatin1Char('/') + sub);
        for (const QString &name : folder.entryList(QDir::Files))
            fixture::readFile(folder.filePath(name));
    }

    std::vector<double> perFile;
    std::vector<double> scanPerFile;
    ChildRun memory;
    for (int r = 0; r < kOurRuns; ++r) {
        const ChildRun run = runChild(root);
        if (!run.ok || run.urls != count || run.items != count) {
            say(QStringLiteral("load %1: ERROR a run took %2 of %3 recordings (%4 URLs)")
                    .arg(count)
                    .arg(run.items)
                    .arg(count)
                    .arg(run.urls));
            return false;
        }
        perFile.push_back((run.loadNs - run.pauseNs) / count);
        scanPerFile.push_back(run.scanNs / count);
        if (r == 0)
            memory = run;
    }
    const ChildRun upper = runChild(root, true);
    if (!upper.ok || upper.items != count) {
        say(QStringLiteral("load %1: ERROR from upper-case paths a run took %2 of %3 recordings")
                .arg(count)
                .arg(upper.items)
                .arg(count));
        return false;
    }
    out->count = count;
    out->oursPerFileNs = median(perFile);
    out->growthBytes = (memory.rssAfterKb - memory.rssBeforeKb) * 1024;
    out->pathBytes = memory.pathBytes;
    out->growthPerRecording = double(out->growthBytes) / count;
    out->beyondPathsPerRecording = double(out->growthBytes - out->pathBytes) / count;

    say(QStringLiteral("info: %1 recordings (%2 in DCIM, %3 in EVENT, %4 bytes each); ours median of "
                       "%5 runs, one process each; %6 progress pauses of 5 ms measured at %7 in all "
                       "and taken out; the folder scan before the run adds %8/file")
            .arg(count)
            .arg(count - count / kEventEvery)
            .arg(count / kEventEvery)
            .arg(bytes.size())
            .arg(kOurRuns)
            .arg(memory.pauses)
            .arg(timeText(memory.pauseNs))
            .arg(timeText(median(scanPerFile))));
    say(QStringLiteral("info: the same run from upper-case paths (a list file written from the card, "
                       "names looked up ignoring case) takes %1/file, one run")
            .arg(timeText((upper.loadNs - upper.pauseNs) / count)));
    say(QStringLiteral("load %1 memory: peak %2 KiB before the run, %3 KiB after: %4 bytes/recording, "
                       "of which path strings %5; beyond the paths %6 bytes/recording (target < %7) %8")
            .arg(count)
            .arg(memory.rssBeforeKb)
            .arg(memory.rssAfterKb)
            .arg(out->growthPerRecording, 0, 'f', 0)
            .arg(double(out->pathBytes) / count, 0, 'f', 0)
            .arg(out->beyondPathsPerRecording, 0, 'f', 0)
            .arg(kTargetBytesPerRecording, 0, 'f', 0)
            .arg(out->beyondPathsPerRecording < kTargetBytesPerRecording ? "met" : "missed"));

    if (exiftool.isEmpty()) {
        say(QStringLiteral("load %1: ours %2/file; exiftool not found, no ratio")
                .arg(count)
                .arg(timeText(out->oursPerFileNs)));
        return true;
    }
    const ToolRun peer = runTool(exiftool, {QStringLiteral("-fast"), QStringLiteral("-r"), root});
    if (!peer.started || peer.exitCode != 0) {
        say(QStringLiteral("load %1: exiftool failed (exit %2): %3")
                .arg(count)
                .arg(peer.exitCode)
                .arg(QString::fromLocal8Bit(peer.err.left(200))));
        return true;
    }
    // What the peer did: one "========" header per file, a Duration line
    // where it read the stream headers.
    int peerFiles = 0;
    int peerDurations = 0;
    for (const QByteArray &line : peer.out.split('\n')) {
        if (line.startsWith("========"))
            ++peerFiles;
        else if (line.startsWith("Duration"))
            ++peerDurations;
    }
    say(QStringLiteral("info: exiftool listed %1 files and gave a duration for %2").arg(peerFiles).arg(peerDurations));
    const double peerPerFile = peer.ns / count;
    const double ratio = peerPerFile / out->oursPerFileNs;
    say(QStringLiteral("load %1: ours %2/file, exiftool %3/file, ratio %4 (target >= 20x) %5")
            .arg(count)
            .arg(timeText(out->oursPerFileNs))
            .arg(timeText(peerPerFile))
            .arg(ratioText(ratio))
            .arg(ratio >= kTargetRatio ? "met" : "missed"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--child"))
        return child(args.at(1), false);
    if (args.size() == 2 && args.at(0) == QLatin1String("--child-upper"))
        return child(args.at(1), true);

    QList<int> sizes;
    for (const QString &a : args) {
        bool ok = false;
        const int n = a.toInt(&ok);
        if (!ok || n < 1) {
            say(QStringLiteral("usage: bench_load_run [sizes...]"));
            return 2;
        }
        sizes << n;
    }
    if (sizes.isEmpty())
        sizes = QList<int>(std::begin(kDefaultSizes), std::end(kDefaultSizes));

    const QString exiftool = fixture::findTool(QStringLiteral("exiftool"));
    if (!exiftool.isEmpty()) {
        const ToolRun bare = runTool(exiftool, {QStringLiteral("-ver")});
        say(QStringLiteral("info: exiftool -fast -r TREE, one process per size, wall time from start "
                           "to exit; its bare start-up (exiftool -ver) takes %1")
                .arg(timeText(bare.ns)));
    }

    const QByteArray bytes = recording();
    QList<SizeResult> results;
    for (int count : sizes) {
        SizeResult r;
        if (!measure(count, bytes, exiftool, &r))
            return 1;
        results << r;
    }

    // Linear: the growth per added recording between the smallest and the
    // largest tree, next to the per-recording figure of each.
    if (results.size() >= 2) {
        const SizeResult &small = results.first();
        const SizeResult &large = results.last();
        const double slope = double((large.growthBytes - large.pathBytes) - (small.growthBytes - small.pathBytes))
            / double(large.count - small.count);
        say(QStringLiteral("load memory: beyond the paths %1 bytes/recording at %2, %3 at %4; "
                           "%5 bytes per added recording between them (target < %6, linear) %7")
                .arg(small.beyondPathsPerRecording, 0, 'f', 0)
                .arg(small.count)
                .arg(large.beyondPathsPerRecording, 0, 'f', 0)
                .arg(large.count)
                .arg(slope, 0, 'f', 0)
                .arg(kTargetBytesPerRecording, 0, 'f', 0)
                .arg(slope < kTargetBytesPerRecording ? "met" : "missed"));
    }
    return 0;
}
