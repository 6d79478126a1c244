// Duration probe of a card's worth of recordings against ExifTool and ffprobe.
//
// 1,000 recordings in one folder, AVI and MP4 alternating, shaped like a
// card's files: AVI = RIFF { hdrl (avih, four stream lists, the first with
// a strd chunk "DORNAVELT 2CH" + RMC lines), JUNK, movi (640 chunks of four
// streams), idx1 }; MP4 = ftyp, mdat (1 min at 8 Mbit/s, stored sparse: the
// video samples are a hole), moov { mvhd, video trak with 1,800-entry
// tables, text trak with 60 RMC samples, udta { EMTO "REC-VELKOR-2" } }.
//
// Ours: fopen "rb", probeDuration, fclose per file, as the recording item
// does; the median of several passes over all files.
// ExifTool: one process over the whole folder (Duration only, -fast).
// ffprobe: one process per file over every tenth file, scaled per file.
//
// Usage: bench_probe [files]   (default 1000)

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench_camera.h"
#include "bench_util.h"
#include "formats/tq_avi_reader.h"
#include "formats/tq_mp4_probe.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/h264_clip.h"
#include "support/iso_writer.h"
#include "support/nmea_writer.h"
#include "support/riff_writer.h"

namespace {

using namespace bench;

constexpr int kAviSeconds = 10;
constexpr int kAviFps = 30;
constexpr int kMp4Seconds = 60;
constexpr int kMp4Fps = 30;
constexpr quint32 kMp4VideoBytesPerSecond = 1000000; // 8 Mbit/s
constexpr int kRealSeconds = 2;
constexpr int kOurPasses = 5;
constexpr int kExifToolRuns = 3;
constexpr int kFfprobeEvery = 10;

// Writes pieces at their offsets and sets the length; what no piece covers
// stays a hole, so a realistic mdat costs no disk.
struct Piece {
    qint64 offset;
    QByteArray bytes;
};

bool writeSparse(const QString &path, const QList<Piece> &pieces, qint64 length)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const Piece &p : pieces) {
        if (!f.seek(p.offset) || f.write(p.bytes) != p.bytes.size())
            return false;
    }
    return f.resize(length);
}

QByteArray route(int second, int startSecond)
{
    // A drive north-east out of a city at 50 N, 14 E, about 60 km/h.
    const double lat = 50.08 + second * 0.00012;
    const double lon = 14.42 + second * 0.00018;
    return fixture::rmcAt(lat, lon, 55.0 + (second % 20), 42.0 + (second % 7), startSecond + second);
}

// A 2-channel AVI of AviSeconds seconds, payloads scaled down (the header
// list, chunk count and order are what a camera writes; the probe reads
// only headers, so payload bytes add nothing but disk use).
QByteArray makeAvi(const fixture::H264Clip &clip, int index)
{
    QRandomGenerator rng(quint32(index) * 7919u + 1u);
    fixture::AviBuilder b;
    const int frames = kAviSeconds * kAviFps;
    b.main.flags = 0x10;
    b.main.streams = 4;
    b.main.totalFrames = quint32(frames);
    b.main.width = 1920;
    b.main.height = 1080;

    QByteArray strdText = fixture::kCameraModelLine;
    for (int s = 0; s < kAviSeconds; ++s)
        strdText += route(s, 8 * 3600 + index * 60) + "\r\n";

    fixture::AviStream front = bench::cameraVideo(1920, 1080, kAviFps, quint32(frames));
    front.strd = fixture::strd(strdText);
    const fixture::AviStream rear = bench::cameraVideo(1280, 720, kAviFps, quint32(frames));
    b.streams = {front, rear, bench::cameraAudio(kAviSeconds), bench::cameraText(kAviSeconds)};
    b.extraTop = fixture::riffChunk("JUNK", QByteArray(1024, 0));

    for (int f = 0; f < frames; ++f) {
        const bool key = f % kAviFps == 0;
        b.chunks.append({"00dc", paddedUnit(clip.annexB, f, key ? 0 : rng.bounded(300, 700)), key ? 0x10u : 0u});
        b.chunks.append({"01dc", paddedUnit(clip.annexB, f, key ? 0 : rng.bounded(150, 350)), key ? 0x10u : 0u});
        if (f % 10 == 9)
            b.chunks.append({"02wb", QByteArray(512, 0), 0x10u});
        if (f % kAviFps == kAviFps - 1)
            b.chunks.append({"03tx", route(f / kAviFps, 8 * 3600 + index * 60), 0x10u});
    }
    return b.build();
}

// A one-minute MP4 as a camera writes it: ftyp, mdat, moov at the end.
// The first RealSeconds of video are real frames; the rest of the video
// samples keep a camera's sizes but are a hole in a sparse file.
bool writeMp4(const fixture::H264Clip &clip, const QString &path, int index)
{
    using fixture::be16;
    using fixture::be32;
    QRandomGenerator rng(quint32(index) * 104729u + 3u);
    const QByteArray ftyp = fixture::box("ftyp", QByteArray("isom") + be32(0x200) + "isomiso2avc1mp41");
    const qint64 mdatData = ftyp.size() + 8;

    QList<quint32> videoSizes, videoOffsets;
    const int frames = kMp4Seconds * kMp4Fps;
    const quint32 average = kMp4VideoBytesPerSecond / kMp4Fps;
    qint64 at = mdatData;
    QByteArray realFrames;
    for (int f = 0; f < frames; ++f) {
        quint32 size = f % kMp4Fps == 0 ? average * 4 : average - average / 8 + rng.bounded(average / 8);
        if (f < kRealSeconds * kMp4Fps) {
            const QByteArray &unit = clip.lengthPrefixed[f % clip.lengthPrefixed.size()];
            realFrames += unit;
            size = quint32(unit.size());
        }
        videoSizes << size;
        videoOffsets << quint32(at);
        at += size;
    }
    // The text samples together after the video: the file is sparse, and
    // this keeps them in one block (the probe never reads them anyway).
    QByteArray textBytes;
    QList<quint32> textSizes, textOffsets;
    for (int s = 0; s < kMp4Seconds; ++s) {
        const QByteArray sample = fixture::textSample(route(s, 9 * 3600 + index * 60));
        textSizes << quint32(sample.size());
        textOffsets << quint32(at + textBytes.size());
        textBytes += sample;
    }
    const qint64 textAt = at;
    const qint64 mdatEnd = at + textBytes.size();

    // avc1 entry: reserved, data reference, pre-defined, size, resolution,
    // frame count, compressor name, depth.
    const QByteArray avc1 = QByteArray(6, 0) + be16(1) + QByteArray(16, 0) + be16(1920) + be16(1080) + be32(0x480000)
        + be32(0x480000) + be32(0) + be16(1) + QByteArray(32, 0) + be16(0x18) + be16(0xFFFF)
        + fixture::box("avcC",
                       QByteArray("\x01", 1) + clip.sps.mid(1, 3) + "\xFF\xE1" + be16(quint16(clip.sps.size()))
                           + clip.sps + "\x01" + be16(quint16(clip.pps.size())) + clip.pps);
    const QByteArray moov = fixture::box(
        "moov",
        fixture::mvhd(1000, kMp4Seconds * 1000)
            + mp4Trak(1, "vide", "avc1", avc1, 30000, 1000, videoSizes, videoOffsets, kMp4Seconds * 1000, 1920, 1080)
            + mp4Trak(2, "text", "text", mp4TextEntry(), 1000, 1000, textSizes, textOffsets, kMp4Seconds * 1000)
            + fixture::box("udta", fixture::emto("REC-VELKOR-2")));

    const QByteArray mdatHeader = be32(quint32(mdatEnd - ftyp.size())) + "mdat";
    return writeSparse(path, {{0, ftyp + mdatHeader + realFrames}, {textAt, textBytes}, {mdatEnd, moov}},
                       mdatEnd + moov.size());
}

struct Recording {
    QByteArray path;
    bool isAvi;
};

enum Kinds { AllKinds, AviOnly, Mp4Only };

// One pass of our probe over the files of the given kinds; returns the
// number of files that gave the expected duration.
int probeAll(const std::vector<Recording> &files, Kinds kinds = AllKinds)
{
    int right = 0;
    for (const Recording &r : files) {
        if ((kinds == AviOnly && !r.isAvi) || (kinds == Mp4Only && r.isAvi))
            continue;
        FILE *f = std::fopen(r.path.constData(), "rb");
        if (!f)
            continue;
        const int ms = r.isAvi ? TQAviReader::probeDuration(f, false) : TQMp4Probe::probeDuration(f);
        std::fclose(f);
        if (ms == (r.isAvi ? kAviSeconds * 1000 : kMp4Seconds * 1000))
            ++right;
    }
    return right;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int fileCount = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt()) : 1000;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        say(QStringLiteral("probe: cannot make a temporary folder"));
        return 1;
    }
    const QString card = dir.filePath(QStringLiteral("DCIM"));
    QDir().mkpath(card);

    QElapsedTimer setup;
    setup.start();
    fixture::H264Clip clip;
    if (!encodeGreyClip(dir.path(), &clip)) {
        say(QStringLiteral("probe: cannot encode the H.264 frames (needs ffmpeg with libx264)"));
        return 1;
    }
    std::vector<Recording> files;
    qint64 aviBytes = 0;
    for (int i = 0; i < fileCount; ++i) {
        const bool isAvi = i % 2 == 0;
        const QString name = QStringLiteral("20260512_%1_F.%2")
                                 .arg(80000 + i, 6, 10, QLatin1Char('0'))
                                 .arg(isAvi ? QStringLiteral("AVI") : QStringLiteral("MP4"));
        const QString path = QDir(card).filePath(name);
        bool ok;
        if (isAvi) {
            const QByteArray avi = makeAvi(clip, i);
            aviBytes = avi.size();
            ok = fixture::writeFile(path, avi);
        } else {
            ok = writeMp4(clip, path, i);
        }
        if (!ok) {
            say(QStringLiteral("probe: cannot write %1").arg(path));
            return 1;
        }
        files.push_back({QFile::encodeName(path), isAvi});
    }
    say(QStringLiteral("info: %1 recordings (%2 AVI of %3 s, %4 KB each, 640 movi chunks + idx1; "
                       "%5 MP4 of %6 s, mdat %7 MB stored sparse) made in %8")
            .arg(fileCount)
            .arg((fileCount + 1) / 2)
            .arg(kAviSeconds)
            .arg(aviBytes / 1024)
            .arg(fileCount / 2)
            .arg(kMp4Seconds)
            .arg(kMp4VideoBytesPerSecond * kMp4Seconds / 1000000)
            .arg(timeText(double(setup.nsecsElapsed()))));

    // Untimed pass: the files were just written, so the page cache is warm
    // for every reader; this also checks our results.
    const int right = probeAll(files);
    if (right != fileCount) {
        say(QStringLiteral("probe: ERROR ours gave the expected duration for %1 of %2 files")
                .arg(right)
                .arg(fileCount));
        return 1;
    }
    std::vector<double> passes;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (int p = 0; p < kOurPasses; ++p) {
        QElapsedTimer t;
        t.start();
        probeAll(files);
        passes.push_back(double(t.nsecsElapsed()) / fileCount);
    }
    const double ours = median(passes);
    const double oursCpu = (cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1e9 / (kOurPasses * fileCount);
    std::vector<double> aviPasses, mp4Passes;
    for (int p = 0; p < kOurPasses; ++p) {
        QElapsedTimer t;
        t.start();
        probeAll(files, AviOnly);
        aviPasses.push_back(double(t.nsecsElapsed()) / ((fileCount + 1) / 2));
        t.start();
        probeAll(files, Mp4Only);
        mp4Passes.push_back(double(t.nsecsElapsed()) / (fileCount / 2));
    }
    say(QStringLiteral("info: ours by kind: AVI %1/file, MP4 %2/file")
            .arg(timeText(median(aviPasses)), timeText(median(mp4Passes))));
    say(QStringLiteral("info: ours median of %1 passes over all files, %2/file wall, %3/file cpu; "
                       "all %4 durations right")
            .arg(kOurPasses)
            .arg(timeText(ours))
            .arg(timeText(oursCpu))
            .arg(fileCount));

    const QString exiftool = fixture::findTool(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        say(QStringLiteral("probe: exiftool not found, skipped"));
    } else {
        std::vector<double> runs;
        int durations = 0;
        for (int r = 0; r < kExifToolRuns; ++r) {
            const ToolRun run = runTool(exiftool,
                                        {QStringLiteral("-fast"), QStringLiteral("-Duration"), QStringLiteral("-q"),
                                         QStringLiteral("-q"), card});
            if (!run.started || run.exitCode != 0) {
                say(QStringLiteral("probe: exiftool failed (exit %1): %2")
                        .arg(run.exitCode)
                        .arg(QString::fromLocal8Bit(run.err.left(200))));
                break;
            }
            durations = run.out.count("Duration");
            runs.push_back(run.ns / fileCount);
        }
        if (!runs.empty()) {
            const ToolRun bare = runTool(exiftool, {QStringLiteral("-ver")});
            const double peer = median(runs);
            say(QStringLiteral("info: exiftool one process over the folder, median of %1 runs; it "
                               "reported a Duration for %2 of %3 files; its start-up alone "
                               "(exiftool -ver) takes %4")
                    .arg(runs.size())
                    .arg(durations)
                    .arg(fileCount)
                    .arg(timeText(bare.ns)));
            say(QStringLiteral("probe: ours %1/file, exiftool %2/file, ratio %3 (target >= 20x) %4")
                    .arg(timeText(ours), timeText(peer), ratioText(peer / ours),
                         peer / ours >= 20 ? QStringLiteral("met") : QStringLiteral("NOT MET")));
        }
    }

    const QString ffprobe = fixture::findTool(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) {
        say(QStringLiteral("probe: ffprobe not found, skipped"));
    } else {
        int runs = 0, durations = 0, noisy = 0;
        double total = 0;
        // Every tenth file, shifted by one each time so both kinds take turns.
        for (int k = 0, i = 0; i < fileCount; ++k, i = k * kFfprobeEvery + k % 2) {
            const ToolRun run = runTool(ffprobe,
                                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                         QStringLiteral("format=duration"), QStringLiteral("-of"),
                                         QStringLiteral("csv=p=0"), QFile::decodeName(files[size_t(i)].path)});
            if (!run.started)
                break;
            ++runs;
            total += run.ns;
            if (run.out.trimmed().toDouble() > 0)
                ++durations;
            if (!run.err.isEmpty())
                ++noisy;
        }
        if (runs > 0) {
            const double peer = total / runs;
            say(QStringLiteral("info: ffprobe one process per file on %1 of the %2 files (every "
                               "%3th, AVI and MP4 in turn), figure scaled per file; it gave a duration for "
                               "%4 of them; %5 printed errors")
                    .arg(runs)
                    .arg(fileCount)
                    .arg(kFfprobeEvery)
                    .arg(durations)
                    .arg(noisy));
            say(QStringLiteral("probe: ours %1/file, ffprobe %2/file (%3-file subset), ratio %4")
                    .arg(timeText(ours), timeText(peer))
                    .arg(runs)
                    .arg(ratioText(peer / ours)));
        }
    }
    return 0;
}
