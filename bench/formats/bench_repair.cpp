// Index repair of a cut-off two-channel recording, against an ffmpeg remux
// (the other way to make such a file playable) and a plain read of the file.
//
// Input, made once per run: a ~500 MB AVI as a two-channel camera leaves it
// when the power goes: RIFF <stale size> "AVI " { hdrl (avih flags 0x10010;
// strl 00 video with a strd chunk, strl 01 video, strl 02 audio, strl 03
// text), JUNK, movi <stale size> { 00dc 01dc ... 02wb ... 03tx ... } } cut
// off inside its last chunk, no idx1. Video chunks hold a real H.264 access
// unit (00 00 00 01 67 key frames with SPS/PPS, 00 00 00 01 41 others)
// followed by zero filler up to a camera's frame sizes (front 1080p about
// 12 Mbit/s, rear about 6 Mbit/s); audio 16 kHz mono PCM, one RMC a second.
//
// Each timed step starts from the same page-cache state: the file is read
// once, untimed, right before it (all of it fits in memory), and a fresh
// copy for the repair is flushed to disk before that read.
//
// Usage: bench_repair [megabytes]   (default 500)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench_camera.h"
#include "bench_util.h"
#include "formats/tq_avi_repair.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/h264_clip.h"
#include "support/nmea_writer.h"
#include "support/riff_writer.h"

namespace {

using namespace bench;

constexpr int kFps = 30;
constexpr int kRuns = 3;
constexpr double kRemuxTarget = 3;
constexpr double kReadTarget = 1.2;
constexpr qint64 kCopyBlock = 8 * 1024 * 1024;
constexpr qint64 kReadBlock = 1024 * 1024;

// Reads a whole file with fread into one reused 1 MiB buffer; returns the
// bytes read. Used untimed to bring a file into the page cache and timed
// as the plain-read peer.
qint64 readThrough(const QString &path)
{
    FILE *f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return -1;
    std::vector<char> buffer(static_cast<size_t>(kReadBlock));
    qint64 total = 0;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        total += qint64(got);
    std::fclose(f);
    return total;
}

// A fresh copy, flushed to disk so write-back does not run during the
// timed step that follows.
bool copyFlushed(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    while (!(block = in.read(kCopyBlock)).isEmpty()) {
        if (out.write(block) != block.size())
            return false;
    }
    return out.flush() && ::fdatasync(out.handle()) == 0;
}

struct CutFile {
    qint64 size = 0;
    int chunks = 0; // whole chunks and the one cut off
    int seconds = 0;
    int moviDataStart = 0; // just after the movi list type
};

// Writes the cut-off recording; stops inside the chunk that crosses
// targetSize.
bool writeCutFile(const QString &path, const QList<QByteArray> &units, qint64 targetSize, CutFile *cut)
{
    QRandomGenerator rng(20260512);
    fixture::AviMainHeader main;
    main.flags = 0x10010;
    main.streams = 4;
    main.totalFrames = 0; // patched by the camera only when the file is closed
    main.width = 1920;
    main.height = 1080;

    QByteArray strdText = fixture::kCameraModelLine;
    for (int s = 0; s < 3; ++s)
        strdText += fixture::rmcAt(50.08, 14.42, 50, 40, 8 * 3600 + 15 * 60 + s) + "\r\n";
    // Even, like every chunk here: the repair's header walk adds no pad
    // byte, ffmpeg's does.
    if (strdText.size() % 2)
        strdText.append('\0');
    // Lengths stay 0: the camera patches them only when the file is closed.
    fixture::AviStream front = bench::cameraVideo(1920, 1080, kFps, 0);
    front.strd = fixture::strd(strdText);
    const fixture::AviStream rear = bench::cameraVideo(1920, 1080, kFps, 0);

    QByteArray hdrl = fixture::avih(main);
    for (const fixture::AviStream &s : {front, rear, bench::cameraAudio(0), bench::cameraText(0)})
        hdrl += fixture::strl(s);
    QByteArray head = fixture::riffList("hdrl", hdrl);
    // JUNK so the movie data starts on a 2 KiB boundary, as cameras align it.
    const int junkAt = 12 + head.size();
    const int junkPayload = (2048 - (junkAt + 8 + 12) % 2048) % 2048;
    head += fixture::riffChunk("JUNK", QByteArray(junkPayload, 0));
    // Sizes as written when recording started and never updated.
    const QByteArray moviHeader = QByteArray("LIST") + fixture::le32(4) + "movi";
    const QByteArray riffHeader =
        QByteArray("RIFF") + fixture::le32(quint32(4 + head.size() + moviHeader.size())) + "AVI ";

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray pending = riffHeader + head + moviHeader;
    cut->moviDataStart = pending.size();
    qint64 written = 0;
    auto addChunk = [&](const char *id, const QByteArray &payload) {
        QByteArray chunk = fixture::riffChunk(id, payload, true);
        ++cut->chunks;
        if (written + pending.size() + chunk.size() >= targetSize) {
            chunk.truncate(int(targetSize - written - pending.size()));
            pending += chunk;
            return false;
        }
        pending += chunk;
        if (pending.size() >= kCopyBlock) {
            if (out.write(pending) != pending.size())
                return false;
            written += pending.size();
            pending.clear();
        }
        return true;
    };
    // Every size even: these cameras write no pad bytes (the repair's scan
    // steps by 8 + size), and with even sizes a RIFF reader that pads
    // agrees with them.
    bool more = true;
    for (int f = 0; more; ++f) {
        const bool key = f % kFps == 0;
        more = addChunk("00dc", paddedUnit(units, f, key ? 150000 : 2 * rng.bounded(20000, 25000)))
            && addChunk("01dc", paddedUnit(units, f, key ? 75000 : 2 * rng.bounded(9000, 12500)));
        if (more && f % 10 == 9)
            more = addChunk("02wb", QByteArray(16000 * 2 / 3, 0));
        if (more && f % kFps == kFps - 1) {
            cut->seconds = f / kFps + 1;
            QByteArray sentence =
                fixture::rmcAt(50.08 + f * 4e-6, 14.42 + f * 6e-6, 50, 40, 8 * 3600 + 15 * 60 + f / kFps) + "\r\n";
            if (sentence.size() % 2)
                sentence.append('\0');
            more = addChunk("03tx", sentence);
        }
    }
    if (out.write(pending) != pending.size() || !out.flush())
        return false;
    cut->size = out.size();
    return true;
}

struct Repaired {
    QString path;
    int entries = -1;
    qint64 moviBytes = 0;
    QString problem;
};

// The little-endian 32-bit value at bytes[at]; 0 where bytes is too short.
quint32 le32At(const QByteArray &bytes, int at)
{
    if (bytes.size() < at + 4)
        return 0;
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
        | quint32(quint8(bytes[at + 3])) << 24;
}

// Reads back what the repair wrote: the movi size and the idx1 behind it.
Repaired inspect(const QString &original, const QString &repairedPath, int moviDataStart)
{
    Repaired r;
    r.path = QString(repairedPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (r.path.isEmpty() || !QFileInfo::exists(r.path)) {
        r.problem = QStringLiteral("no repaired file (repairedPath \"%1\")").arg(repairedPath);
        r.path = original;
        return r;
    }
    QFile f(r.path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(moviDataStart - 8)) {
        r.problem = QStringLiteral("cannot read the repaired file");
        return r;
    }
    const quint32 moviSize = le32At(f.read(4), 0);
    r.moviBytes = moviSize;
    const qint64 idx1 = qint64(moviDataStart) - 4 + moviSize;
    if (!f.seek(idx1)) {
        r.problem = QStringLiteral("movi size points past the file");
        return r;
    }
    const QByteArray head = f.read(8);
    if (head.size() != 8 || !head.startsWith("idx1")) {
        r.problem = QStringLiteral("no idx1 where the movi list ends");
        return r;
    }
    r.entries = int(le32At(head, 4) / 16);
    return r;
}

struct Usage {
    double userS = 0;
    double systemS = 0;
    long minorFaults = 0;
    long majorFaults = 0;
    qint64 bytesRead = 0;
};

// Bytes this process has read through read() and pread() so far (Linux
// /proc/self/io), or -1.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

Usage usageNow()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    Usage r;
    r.userS = double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
    r.systemS = double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
    r.minorFaults = u.ru_minflt;
    r.majorFaults = u.ru_majflt;
    r.bytesRead = bytesReadSoFar();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(20, QByteArray(argv[1]).toInt()) : 500;
    const qint64 targetSize = megabytes * 1000 * 1000;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        say(QStringLiteral("repair: cannot make a temporary folder"));
        return 1;
    }
    fixture::H264Clip clip;
    if (!encodeGreyClip(dir.path(), &clip)) {
        say(QStringLiteral("repair: cannot encode the H.264 frames (needs ffmpeg with libx264)"));
        return 1;
    }
    const QString master = dir.filePath(QStringLiteral("master.avi"));
    CutFile cut;
    QElapsedTimer setup;
    setup.start();
    if (!writeCutFile(master, clip.annexB, targetSize, &cut)) {
        say(QStringLiteral("repair: cannot write the cut-off recording"));
        return 1;
    }
    say(QStringLiteral("info: cut-off 2-channel AVI, %1 MB, %2 s, %3 chunks (00dc 01dc 02wb 03tx), "
                       "no idx1, stale RIFF and movi sizes; made in %4; at most three files of this "
                       "size exist at a time, all deleted at exit")
            .arg(cut.size / 1000000)
            .arg(cut.seconds)
            .arg(cut.chunks)
            .arg(timeText(double(setup.nsecsElapsed()))));
    say(QStringLiteral("info: page cache: before every timed step the file it reads is read "
                       "once untimed (warm cache for ours and every peer); repair copies are "
                       "flushed with fdatasync before that"));

    // Ours and the plain read, on the same fresh copy each run.
    std::vector<double> ours, plain;
    Usage oursUsage;
    Repaired lastRepair;
    const QString work = dir.filePath(QStringLiteral("card"));
    QDir().mkpath(work);
    for (int run = 0; run < kRuns; ++run) {
        const QString copy = QDir(work).filePath(QStringLiteral("20260512_081500_F_EXIT.AVI"));
        if (!copyFlushed(master, copy) || readThrough(copy) != cut.size) {
            say(QStringLiteral("repair: cannot copy the recording"));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        const qint64 read = readThrough(copy);
        plain.push_back(double(t.nsecsElapsed()));
        if (read != cut.size) {
            say(QStringLiteral("repair: the plain read came up short"));
            return 1;
        }

        readThrough(copy);
        QString path = copy;
        QString repairedPath;
        const Usage before = usageNow();
        t.start();
        const bool ok = TQAVIRepair::repairIndex(path, repairedPath);
        ours.push_back(double(t.nsecsElapsed()));
        const Usage after = usageNow();
        oursUsage.userS += (after.userS - before.userS) / kRuns;
        oursUsage.systemS += (after.systemS - before.systemS) / kRuns;
        oursUsage.minorFaults += (after.minorFaults - before.minorFaults) / kRuns;
        oursUsage.majorFaults += (after.majorFaults - before.majorFaults) / kRuns;
        oursUsage.bytesRead += (after.bytesRead - before.bytesRead) / kRuns;

        lastRepair = inspect(copy, repairedPath, cut.moviDataStart);
        if (!ok || !lastRepair.problem.isEmpty()) {
            say(QStringLiteral("repair: ERROR ours returned %1: %2")
                    .arg(ok ? QStringLiteral("true") : QStringLiteral("false"), lastRepair.problem));
            return 1;
        }
        if (run + 1 < kRuns)
            QFile::remove(lastRepair.path);
    }
    const double oursNs = median(ours);
    const double plainNs = median(plain);
    QStringList each;
    for (double ns : ours)
        each << timeText(ns);
    say(QStringLiteral("info: ours median of %1 runs (%2): %3; per run cpu %4 user + %5 system, "
                       "%6 minor page faults, %7 major, %8 MB read")
            .arg(kRuns)
            .arg(each.join(QStringLiteral(", ")), timeText(oursNs), timeText(oursUsage.userS * 1e9),
                 timeText(oursUsage.systemS * 1e9))
            .arg(oursUsage.minorFaults)
            .arg(oursUsage.majorFaults)
            .arg(QString::number(double(oursUsage.bytesRead) / 1e6, 'f', 1)));
    say(QStringLiteral("info: repaired index: %1 entries of the %2 chunks; the rebuilt movi list "
                       "covers %3 MB of the %4 MB")
            .arg(lastRepair.entries)
            .arg(cut.chunks)
            .arg(lastRepair.moviBytes / 1000000)
            .arg(cut.size / 1000000));

    say(QStringLiteral("repair: ours %1, plain read (fread loop, 1 MiB buffer, same file) %2, "
                       "ours/read %3 (target <= %4x) %5")
            .arg(timeText(oursNs), timeText(plainNs), ratioText(oursNs / plainNs))
            .arg(kReadTarget)
            .arg(oursNs / plainNs <= kReadTarget ? QStringLiteral("met") : QStringLiteral("NOT MET")));

    const QString cat = fixture::findTool(QStringLiteral("cat"));
    if (!cat.isEmpty()) {
        std::vector<double> runs;
        for (int run = 0; run < kRuns; ++run) {
            readThrough(master);
            runs.push_back(runTool(cat, {master}, true).ns);
        }
        say(QStringLiteral("info: cat file > /dev/null, median of %1 runs: %2 (%3); ours/cat %4")
                .arg(kRuns)
                .arg(timeText(median(runs)), rateText(cut.size, median(runs)), ratioText(oursNs / median(runs))));
    }

    const QString ffmpeg = fixture::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        say(QStringLiteral("repair: ffmpeg not found, remux skipped"));
        return 0;
    }
    // The repaired copy is only needed when ffmpeg cannot read the cut file.
    const QString remuxed = dir.filePath(QStringLiteral("remux.avi"));
    QString input = master;
    QString inputName = QStringLiteral("the cut file");
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        readThrough(input);
        const ToolRun r = runTool(ffmpeg,
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                   QStringLiteral("-i"), input, QStringLiteral("-map"), QStringLiteral("0"),
                                   QStringLiteral("-ignore_unknown"), QStringLiteral("-c"), QStringLiteral("copy"),
                                   QStringLiteral("-f"), QStringLiteral("avi"), remuxed},
                                  true);
        const qint64 outSize = QFileInfo(remuxed).size();
        QFile::remove(remuxed);
        const bool processed = r.started && r.exitCode == 0 && outSize > cut.size * 9 / 10;
        if (run == 0) {
            say(QStringLiteral("info: ffmpeg remux of %1: exit %2, wrote %3 MB of %4 MB%5")
                    .arg(inputName)
                    .arg(r.exitCode)
                    .arg(outSize / 1000000)
                    .arg(cut.size / 1000000)
                    .arg(r.err.isEmpty()
                             ? QString()
                             : QStringLiteral(", said: ") + QString::fromLocal8Bit(r.err.simplified().left(160))));
        }
        if (!processed) {
            if (input == master) {
                say(QStringLiteral("info: ffmpeg did not process the cut file; remuxing the "
                                   "repaired file instead"));
                input = lastRepair.path;
                inputName = QStringLiteral("the repaired file");
                run = -1;
                continue;
            }
            say(QStringLiteral("repair: ffmpeg could not remux the repaired file either"));
            return 0;
        }
        runs.push_back(r.ns);
    }
    QFile::remove(lastRepair.path);
    const double remuxNs = median(runs);
    say(QStringLiteral("info: ffmpeg -map 0 -ignore_unknown -c copy remux of %1 (ffmpeg has no "
                       "codec for the txts stream and drops it; without -ignore_unknown it "
                       "refuses the file), median of %2 runs, %3 (%4)")
            .arg(inputName)
            .arg(kRuns)
            .arg(timeText(remuxNs), rateText(cut.size, remuxNs)));
    say(QStringLiteral("repair: ours %1, ffmpeg remux %2, ratio %3 (target >= %4x) %5")
            .arg(timeText(oursNs), timeText(remuxNs), ratioText(remuxNs / oursNs))
            .arg(kRemuxTarget)
            .arg(remuxNs / oursNs >= kRemuxTarget ? QStringLiteral("met") : QStringLiteral("NOT MET")));
    return 0;
}
