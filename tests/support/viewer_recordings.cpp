#include "support/viewer_recordings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/nmea_writer.h"

namespace fixture {

namespace {

QString srtTime(int second)
{
    return QStringLiteral("%1:%2:%3,000")
        .arg(second / 3600, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

QByteArray be32(quint32 v)
{
    QByteArray out(4, 0);
    out[0] = char(v >> 24);
    out[1] = char(v >> 16);
    out[2] = char(v >> 8);
    out[3] = char(v);
    return out;
}

} // namespace

bool makeViewerRecording(const QString &path, const ViewerRecording &spec, QString *error)
{
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("ffmpeg not found");
        return false;
    }
    QByteArray subtitles;
    for (int i = 0; i < spec.seconds; ++i) {
        const QByteArray sentence = rmcAt(55.75 + i * 0.00015, 37.61 + i * 0.0002, 60 + i % 10, 45, 12 * 3600 + i);
        subtitles += QByteArray::number(i + 1) + '\n' + srtTime(i).toLatin1() + " --> " + srtTime(i + 1).toLatin1()
            + '\n' + sentence + "\n\n";
    }
    const QString srt = path + QStringLiteral(".srt");
    const QString mov = path + QStringLiteral(".part.mov");
    if (!writeFile(srt, subtitles)) {
        *error = QStringLiteral("cannot write ") + srt;
        return false;
    }
    const QString size = QStringLiteral("%1x%2").arg(spec.width).arg(spec.height);
    QString picture = QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(spec.fps).arg(spec.seconds);
    QStringList quality {QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    if (spec.megabits > 0) {
        const QString rate = QStringLiteral("%1M").arg(spec.megabits);
        const QString buffer = QStringLiteral("%1M").arg(2 * spec.megabits);
        picture += QStringLiteral(",noise=alls=6:allf=t");
        quality = QStringList {QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-b:v")};
        quality << rate << QStringLiteral("-maxrate") << rate << QStringLiteral("-bufsize") << buffer;
    }
    const QStringList args {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                            QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            picture, QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=%1").arg(spec.seconds), QStringLiteral("-i"),
                            srt, QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                            QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2"), QStringLiteral("-c:v"),
                            QStringLiteral("libx264"), QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"),
                            QString::number(spec.fps), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                            QStringLiteral("-c:a"), QStringLiteral("aac"),
                            // A QuickTime text track (handler and sample entry "text"), the
                            // layout the cameras write.
                            QStringLiteral("-c:s"), QStringLiteral("mov_text"), QStringLiteral("-tag:s"),
                            QStringLiteral("text"), QStringLiteral("-f"), QStringLiteral("mov")};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, args + quality + QStringList {mov});
    // A camera-like stream of a minute takes a loaded machine minutes.
    const bool ran = process.waitForFinished(spec.megabits > 0 ? -1 : 120000)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QFile::remove(srt);
    if (!ran) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAll());
        QFile::remove(mov);
        return false;
    }
    QFile file(mov);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + mov;
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(mov);
    // The model box the camera writes; a top-level box after the movie box
    // is one more box to every other reader.
    const QByteArray model = "rec-velkor-2";
    bytes += be32(quint32(8 + model.size())) + "EMTO" + model;
    if (!writeFile(path, bytes)) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

QString viewerRecordingName(int index)
{
    const int minutes = 12 * 60 + index;
    return QStringLiteral("0101%1%2_%3.MP4")
        .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .arg(index + 1, 4, 10, QLatin1Char('0'));
}

QStringList makeViewerCardFolders(const QString &folder, int normal, int event, const ViewerRecording &spec,
                                  QString *error, int firstIndex)
{
    const QString normalFolder = folder + QStringLiteral("/DCIM/100MEDIA");
    const QString eventFolder = folder + QStringLiteral("/EVENT/100MEDIA");
    if (!QDir().mkpath(normalFolder) || !QDir().mkpath(eventFolder)) {
        *error = QStringLiteral("cannot make the recording folders in ") + folder;
        return {};
    }
    const QString master = folder + QStringLiteral("/master.mp4.part");
    if (!makeViewerRecording(master, spec, error))
        return {};
    QStringList paths;
    for (int i = 0; i < normal + event; ++i) {
        const QString path =
            (i < normal ? normalFolder : eventFolder) + QLatin1Char('/') + viewerRecordingName(firstIndex + i);
        if (!QFile::copy(master, path)) {
            *error = QStringLiteral("cannot copy to ") + path;
            return {};
        }
        paths.append(path);
    }
    QFile::remove(master);
    return paths;
}

bool makeFakeCard(FakeSystem &system, QString *mountPoint, QString *error)
{
    if (!system.addDisk(QStringLiteral("sdb"), kCardReaderBus, "1", "3911680")
        || !system.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), "3909632")
        || !system.addFatNode(QStringLiteral("sdb1"), QStringLiteral("PLIM"))) {
        *error = QStringLiteral("cannot build the fake card reader (mkfs.fat?)");
        return false;
    }
    const QString mount = system.mountPoint(QStringLiteral("CARD"));
    if (!QDir().mkpath(mount)) {
        *error = QStringLiteral("cannot make ") + mount;
        return false;
    }
    system.addMount(mount, QStringLiteral("/dev/sdb1"));
    if (!system.install()) {
        *error = QStringLiteral("cannot install the fake system");
        return false;
    }
    *mountPoint = mount;
    return true;
}

QString missingViewerTools(bool needCard)
{
    QStringList missing;
    if (findTool(QStringLiteral("ffmpeg")).isEmpty())
        missing << QStringLiteral("ffmpeg");
    if (needCard && mkfsFat().isEmpty())
        missing << QStringLiteral("mkfs.fat");
    return missing.join(QStringLiteral(" and "));
}

} // namespace fixture
