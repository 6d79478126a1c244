// Loading the GPS track of a one-hour recording (3,600 RMC sentences, one a
// second) from each source, against ExifTool's embedded-data extraction.
//
// Inputs, the same sentences in each:
//  - AVI: RIFF { hdrl (avih, video strl with a strd chunk "DORNAVELT 2CH"
//    then the sentences, CR LF after each), movi (a few hundred chunks), idx1 };
//  - MP4: ftyp, mdat, moov { mvhd, "text" trak with 3,600 samples, udta { EMTO } };
//  - .DAT companion: 26-byte header starting "TARN", then the sentences.
// Ours: fopen "rb", construct the TQGpsTrack, fclose, as the recording item
// does; many loads, the median per load.
// ExifTool: `exiftool -ee` on the MP4 (it reads text tracks) and on the AVI
// (the peer for the .DAT source too: ExifTool does not know that file).
//
// Usage: bench_track

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "bench_camera.h"
#include "bench_util.h"
#include "formats/tq_gps_track.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"
#include "support/nmea_writer.h"
#include "support/riff_writer.h"

namespace {

using namespace bench;

constexpr int kSentences = 3600;
constexpr int kMinLoads = 20;
constexpr int kMaxLoads = 2000;
constexpr qint64 kLoadBudgetNs = 500000000; // per source
constexpr int kExifToolRuns = 3;
constexpr double kTarget = 50;

// One hour of driving out of a city at 50 N, 14 E, speed and course varying.
QList<QByteArray> hourOfSentences()
{
    QList<QByteArray> out;
    for (int s = 0; s < kSentences; ++s) {
        const double lat = 50.08 + s * 0.00012;
        const double lon = 14.42 + s * 0.00018;
        out << fixture::rmcAt(lat, lon, 40.0 + (s % 60), 30.0 + (s % 90) * 0.5, 7 * 3600 + s);
    }
    return out;
}

QByteArray videoPayload(int size, bool key)
{
    QByteArray p(size, char(0x5A));
    const char start[5] = {0, 0, 0, 1, char(key ? 0x67 : 0x65)};
    p.replace(0, 5, QByteArray(start, 5));
    return p;
}

QByteArray makeAvi(const QList<QByteArray> &sentences)
{
    fixture::AviBuilder b;
    b.main.streams = 2;
    b.main.totalFrames = kSentences * 30;
    b.main.width = 1920;
    b.main.height = 1080;
    QByteArray strdText = fixture::kCameraModelLine;
    for (const QByteArray &s : sentences)
        strdText += s + "\r\n";
    fixture::AviStream video = bench::cameraVideo(1920, 1080, 30, kSentences * 30);
    video.strd = fixture::strd(strdText);
    b.streams = {video, bench::cameraAudio(kSentences)};
    // Only the start of the movi list: the loaders stop at the strd chunk,
    // and a full hour of chunks would only cost disk.
    for (int f = 0; f < 300; ++f) {
        const bool key = f % 30 == 0;
        b.chunks.append({"00dc", videoPayload(key ? 3000 : 500, key), key ? 0x10u : 0u});
        if (f % 10 == 9)
            b.chunks.append({"01wb", QByteArray(512, 0), 0x10u});
    }
    return b.build();
}

// The text track as a camera writes it, with the timing (stts) and
// sample-to-chunk (stsc) tables ExifTool needs to find the samples.
QByteArray makeMp4(const QList<QByteArray> &sentences)
{
    using fixture::be32;
    using fixture::box;
    const QByteArray ftyp = box("ftyp", QByteArray("isom") + be32(0x200) + "isomiso2mp41");
    QByteArray mdat;
    QList<quint32> sizes, offsets;
    const quint32 mdatData = quint32(ftyp.size() + 8);
    for (const QByteArray &s : sentences) {
        const QByteArray sample = fixture::textSample(s);
        offsets << mdatData + quint32(mdat.size());
        sizes << quint32(sample.size());
        mdat += sample;
    }
    const quint32 count = quint32(sentences.size());
    const QByteArray trak =
        bench::mp4Trak(1, "text", "text", bench::mp4TextEntry(), 1000, 1000, sizes, offsets, count * 1000);
    const QByteArray moov =
        box("moov", fixture::mvhd(1000, count * 1000) + trak + box("udta", fixture::emto("REC-VELKOR-2")));
    return ftyp + box("mdat", mdat) + moov;
}

QByteArray makeDat(const QList<QByteArray> &sentences)
{
    QByteArray text;
    for (const QByteArray &s : sentences)
        text += s + "\r\n";
    return fixture::datFile(text);
}

struct Loads {
    double perLoad = 0;
    int loads = 0;
    bool right = false;
    QString problem;
};

// Loads the track again and again as the recording item does; checks the
// first result so a fast wrong answer cannot pass as a figure.
Loads measure(const QByteArray &path, TQGpsTrack::Source source)
{
    Loads r;
    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    while (times.size() < size_t(kMaxLoads)
           && (times.size() < size_t(kMinLoads) || total.nsecsElapsed() < kLoadBudgetNs)) {
        QElapsedTimer t;
        t.start();
        FILE *f = std::fopen(path.constData(), "rb");
        if (!f) {
            r.problem = QStringLiteral("cannot open the file");
            return r;
        }
        TQGpsTrack *track = new TQGpsTrack(f, source);
        std::fclose(f);
        const bool hasFix = track->hasFix;
        const int count = track->count;
        const double firstLatitude = count > 0 && track->fixes ? track->fixes[0].latitude : 0;
        delete track;
        times.push_back(double(t.nsecsElapsed()));
        if (times.size() == 1) {
            r.right = hasFix && count == kSentences && firstLatitude > 50.07 && firstLatitude < 50.09;
            if (!r.right)
                r.problem = QStringLiteral("got count %1, hasFix %2, first latitude %3")
                                .arg(count)
                                .arg(hasFix)
                                .arg(firstLatitude);
        }
    }
    r.loads = int(times.size());
    r.perLoad = median(times);
    return r;
}

struct Peer {
    double ns = 0;
    int fixes = 0;
    QString problem;
};

Peer runExifTool(const QString &exiftool, const QString &path)
{
    Peer p;
    std::vector<double> runs;
    for (int r = 0; r < kExifToolRuns; ++r) {
        const ToolRun run =
            runTool(exiftool, {QStringLiteral("-ee"), QStringLiteral("-q"), QStringLiteral("-q"), path});
        if (!run.started || run.exitCode != 0) {
            p.problem = QStringLiteral("exiftool failed (exit %1): %2")
                            .arg(run.exitCode)
                            .arg(QString::fromLocal8Bit(run.err.left(200)));
            return p;
        }
        runs.push_back(run.ns);
        p.fixes = run.out.count("GPS Latitude ");
    }
    p.ns = median(runs);
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        say(QStringLiteral("track: cannot make a temporary folder"));
        return 1;
    }
    const QList<QByteArray> sentences = hourOfSentences();
    const QString avi = dir.filePath(QStringLiteral("20260512_070000_F.AVI"));
    const QString mp4 = dir.filePath(QStringLiteral("20260512_070000_F.MP4"));
    const QString dat = dir.filePath(QStringLiteral("20260512_070000_F.DAT"));
    if (!fixture::writeFile(avi, makeAvi(sentences)) || !fixture::writeFile(mp4, makeMp4(sentences))
        || !fixture::writeFile(dat, makeDat(sentences))) {
        say(QStringLiteral("track: cannot write the inputs"));
        return 1;
    }
    say(QStringLiteral("info: one hour, %1 RMC sentences in each source: AVI %2 KB (strd chunk), "
                       "MP4 %3 KB (%1 text samples), DAT %4 KB")
            .arg(kSentences)
            .arg(QFile(avi).size() / 1024)
            .arg(QFile(mp4).size() / 1024)
            .arg(QFile(dat).size() / 1024));

    const QString exiftool = fixture::findTool(QStringLiteral("exiftool"));
    Peer onAvi, onMp4;
    if (exiftool.isEmpty()) {
        say(QStringLiteral("track: exiftool not found, peer figures skipped"));
    } else {
        onAvi = runExifTool(exiftool, avi);
        onMp4 = runExifTool(exiftool, mp4);
        const ToolRun bare = runTool(exiftool, {QStringLiteral("-ver")});
        say(QStringLiteral("info: exiftool -ee, median of %1 runs per file; GPS fixes it read: "
                           "%2 from the MP4, %3 from the AVI; its start-up alone (exiftool -ver) "
                           "takes %4")
                .arg(kExifToolRuns)
                .arg(onMp4.fixes)
                .arg(onAvi.fixes)
                .arg(timeText(bare.ns)));
    }

    struct Case {
        const char *name;
        QString path;
        TQGpsTrack::Source source;
        const Peer *peer;
        const char *peerName;
    };
    const Case cases[] = {
        {"avi-strd", avi, TQGpsTrack::SourceAviStrd, &onAvi, "exiftool -ee on the AVI"},
        {"mp4-text", mp4, TQGpsTrack::SourceMp4Text, &onMp4, "exiftool -ee on the MP4"},
        {"dat-file", dat, TQGpsTrack::SourceDatFile, &onAvi, "exiftool -ee on the AVI, as it cannot read the .DAT"},
    };
    bool allRight = true;
    for (const Case &c : cases) {
        const Loads ours = measure(QFile::encodeName(c.path), c.source);
        if (!ours.right) {
            allRight = false;
            say(QStringLiteral("track %1: ERROR ours is wrong: %2").arg(QLatin1String(c.name), ours.problem));
            continue;
        }
        say(QStringLiteral("info: %1 ours median of %2 loads").arg(QLatin1String(c.name)).arg(ours.loads));
        if (!c.peer->problem.isEmpty()) {
            say(QStringLiteral("track %1: ours %2/load; %3")
                    .arg(QLatin1String(c.name), timeText(ours.perLoad), c.peer->problem));
        } else if (c.peer->ns > 0) {
            const double ratio = c.peer->ns / ours.perLoad;
            say(QStringLiteral("track %1: ours %2/load, %3 (it read %4 GPS fixes) %5, ratio %6 "
                               "(target >= 50x) %7")
                    .arg(QLatin1String(c.name), timeText(ours.perLoad), QLatin1String(c.peerName))
                    .arg(c.peer->fixes)
                    .arg(timeText(c.peer->ns), ratioText(ratio),
                         ratio >= kTarget ? QStringLiteral("met") : QStringLiteral("NOT MET")));
        } else {
            say(QStringLiteral("track %1: ours %2/load").arg(QLatin1String(c.name), timeText(ours.perLoad)));
        }
    }
    return allRight ? 0 : 1;
}
