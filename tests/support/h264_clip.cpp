#include "support/h264_clip.h"

#include <QDir>
#include <QProcess>

#include "support/fixture_files.h"
#include "support/iso_writer.h"

namespace fixture {

namespace {

// The NAL units of an Annex B stream, without their start codes (and
// without the zero bytes that may trail a NAL before the next code).
QList<QByteArray> nalUnits(const QByteArray &annexB)
{
    const QByteArray code("\0\0\1", 3);
    QList<QByteArray> nals;
    int at = annexB.indexOf(code);
    while (at >= 0) {
        const int start = at + 3;
        const int next = annexB.indexOf(code, start);
        int end = next < 0 ? annexB.size() : next;
        while (end > start && annexB.at(end - 1) == '\0')
            --end;
        if (end > start)
            nals << annexB.mid(start, end - start);
        at = next;
    }
    return nals;
}

} // namespace

bool encodeH264Clip(const QString &folder, const QString &source, int frames, int gop, H264Clip *clip)
{
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("clip.h264"));
    QProcess p;
    p.start(ffmpeg,
            {QStringLiteral("-nostdin"),
             QStringLiteral("-v"),
             QStringLiteral("error"),
             QStringLiteral("-y"),
             QStringLiteral("-f"),
             QStringLiteral("lavfi"),
             QStringLiteral("-i"),
             source,
             QStringLiteral("-frames:v"),
             QString::number(frames),
             QStringLiteral("-c:v"),
             QStringLiteral("libx264"),
             QStringLiteral("-preset"),
             QStringLiteral("ultrafast"),
             QStringLiteral("-g"),
             QString::number(gop),
             QStringLiteral("-bf"),
             QStringLiteral("0"),
             QStringLiteral("-pix_fmt"),
             QStringLiteral("yuv420p"),
             QStringLiteral("-f"),
             QStringLiteral("h264"),
             path});
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;

    *clip = H264Clip();
    QByteArray unit, prefixed;
    bool hasSlice = false;
    const auto endUnit = [&]() {
        clip->annexB << unit;
        clip->lengthPrefixed << prefixed;
        unit.clear();
        prefixed.clear();
        hasSlice = false;
    };
    for (const QByteArray &nal : nalUnits(readFile(path))) {
        const int type = nal.at(0) & 0x1F;
        const bool slice = type == 1 || type == 5;
        // A slice, SEI, SPS, PPS or delimiter after a slice opens the next
        // access unit (one slice per picture with these settings).
        if (hasSlice && (slice || type == 6 || type == 7 || type == 8 || type == 9))
            endUnit();
        if (type == 7 && clip->sps.isEmpty())
            clip->sps = nal;
        else if (type == 8 && clip->pps.isEmpty())
            clip->pps = nal;
        unit += QByteArray("\0\0\0\1", 4) + nal;
        prefixed += be32(quint32(nal.size())) + nal;
        hasSlice = hasSlice || slice;
    }
    if (!unit.isEmpty())
        endUnit();
    return clip->annexB.size() == frames && !clip->pps.isEmpty()
        && clip->annexB.first().startsWith(QByteArray("\0\0\0\1\x67", 5));
}

} // namespace fixture
