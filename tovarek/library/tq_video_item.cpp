#include "library/tq_video_item.h"

#include <cmath>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "formats/tq_avi_reader.h"
#include "formats/tq_avi_repair.h"
#include "formats/tq_gps_track.h"
#include "formats/tq_mp4_probe.h"
#include "library/tq_file_list_error.h"
#include "library/tq_find_on_disk.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_type.h"

namespace {

// The GPS receivers give UTC; the cameras' clocks run 9 hours ahead.
constexpr int kGpsClockShift = 32400;

// The first line of a companion .DAT file that vouches for the recording.
constexpr int kDatLineLimit = 127;

// Opens a regular file for reading as bytes. Folders and special files
// (a FIFO would block the load) count as files that do not open. The name
// goes to the stream functions in the local 8-bit encoding.
FILE *openForRead(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

// The companion data file of a recording: same folder and base name, ".DAT".
// Found ignoring case; empty when there is none.
QString datFileOf(const QString &recording)
{
    const QFileInfo info(recording);
    return findOnDisk(
        QDir::cleanPath(info.absolutePath() + QLatin1Char('/') + info.baseName() + QStringLiteral(".DAT")));
}

// The cards' read-only attribute: the owner's write bit, as the type test
// reads it. The cameras set it on protected event recordings, and on the
// cards' own platform it refuses every write, even an administrator's; as
// root, Linux would let the repair and the header copy through.
bool isReadOnly(const QString &path)
{
    return !QFileInfo(path).permission(QFileDevice::WriteOwner);
}

} // namespace

TQVideoItem::TQVideoItem(const QString &givenPath, const QDateTime *givenTime, const QString &foundPath)
    : QObject(nullptr)
    , checked(false)
    , accepted(false)
    , isNew(true)
    , duration(0)
    , track(nullptr)
{
    if (!foundPath.isEmpty() && QFileInfo(foundPath).isFile())
        diskPath = QDir::cleanPath(foundPath);
    else if (isFile(givenPath))
        diskPath = findOnDisk(givenPath);

    if (!diskPath.isEmpty()) {
        path = QDir::cleanPath(givenPath);
    } else {
        // An "_EXIT" file repaired and renamed before is found under its
        // "_RCVR" name.
        path = recoveredName(givenPath);
        if (!isFile(path))
            return;
        diskPath = findOnDisk(path);
    }

    const QFileInfo info(path);
    const QString suffix = info.suffix();

    // A read-only recording cannot be opened for the repair: it fails, and
    // the file is probed as found.
    if (TQAVIRepair::hasExitTag(path) && !isReadOnly(diskPath)) {
        QString repairing = diskPath;
        QString repaired;
        if (TQAVIRepair::repairIndex(repairing, repaired)) {
            if (!repaired.isEmpty()) {
                diskPath = repaired;
                path = repaired.toUpper();
            }
            QStringList companions;
            findCompanions(diskPath, &companions);
            // Never treat the recording as its own companion: for a file at
            // the top of a file system the search covers its own folder.
            // Renamed away, it would then be refused as unreadable.
            companions.removeAll(diskPath);
            // The companion (the other channel's card folder, same name) is
            // repaired from its own chunks, exactly as this file was: its
            // data may differ from ours (one card cut off sooner), and a
            // header copied from here would put our frames into it for good.
            // One the repair refuses, or cannot write, stays as it is.
            if (!companions.isEmpty()) {
                QString companion = companions.first();
                QString companionRepaired;
                if (TQAVIRepair::hasExitTag(companion) && !isReadOnly(companion))
                    TQAVIRepair::repairIndex(companion, companionRepaired);
            }
        }
    }

    if (givenTime)
        time = *givenTime;

    if (suffix.compare(QLatin1String("AVI"), Qt::CaseInsensitive) == 0)
        readAviDuration();
    else if (suffix.compare(QLatin1String("MP4"), Qt::CaseInsensitive) == 0)
        readMp4Duration();
}

TQVideoItem::~TQVideoItem()
{
    delete track;
}

void TQVideoItem::loadInfo()
{
    emit loadAVIInfoStarted();
    if (!track)
        loadAVIInfo();
    emit loadAVIInfoEnd();
}

void TQVideoItem::loadAVIInfo()
{
    delete track;
    track = nullptr;

    const QString suffix = QFileInfo(path).suffix().toUpper();
    const TQGpsTrack::Source source = suffix == QLatin1String("MOV") || suffix == QLatin1String("MP4")
        ? TQGpsTrack::SourceMp4Text
        : TQGpsTrack::SourceAviStrd;
    if (suffix == QLatin1String("AVI")) {
        const QString dat = datFileOf(diskPath);
        if (!dat.isEmpty()) {
            FILE *file = openForRead(dat);
            track = new TQGpsTrack(file, TQGpsTrack::SourceDatFile);
            if (file)
                std::fclose(file);
            return;
        }
    }
    FILE *file = openForRead(diskPath);
    track = new TQGpsTrack(file, source);
    if (file)
        std::fclose(file);
}

QString TQVideoItem::baseName() const
{
    return QFileInfo(path).baseName();
}

QString TQVideoItem::startText() const
{
    return time.isValid() ? time.toString(QStringLiteral("MM-dd HH:mm")) : QStringLiteral("NONAME");
}

QString TQVideoItem::dateText() const
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("NONAME");
}

QString TQVideoItem::clockText() const
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("NONAME");
}

QDateTime TQVideoItem::timeAt(double ratio, double *latitude, double *longitude) const
{
    if (latitude)
        *latitude = 0;
    if (longitude)
        *longitude = 0;
    // The index and the offset are checked as doubles before they become
    // integers: a ratio out of range (or NaN) must not reach the cast.
    if (track && track->hasFix && track->count > 0) {
        const double index = std::trunc(double(track->count) * ratio);
        if (!(index >= 0 && index < double(track->count)))
            return QDateTime();
        const TQGpsFix &fix = track->fixes[int(index)];
        if (latitude)
            *latitude = fix.latitude;
        if (longitude)
            *longitude = fix.longitude;
        // Local time, like the times taken from the file names, so that the
        // two compare.
        const QDateTime fixTime(QDate(fix.year, fix.month, fix.day), QTime(fix.hour, fix.minute, fix.second));
        return fixTime.addSecs(kGpsClockShift);
    }
    const double seconds = std::trunc(double(duration / 1000) * ratio);
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
        return QDateTime();
    return time.addSecs(qint64(seconds));
}

QString TQVideoItem::durationText(int ms)
{
    const quint32 seconds = quint32(ms) / 1000;
    if (seconds < 60)
        return QString::asprintf("00:%02u", seconds);
    if (seconds < 3600)
        return QString::asprintf("%02u:%02u", seconds / 60, seconds % 60);
    const quint32 rest = seconds % 3600;
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, rest / 60, rest % 60);
}

QDateTime TQVideoItem::timeFromName(const QString &key)
{
    QDateTime time = QDateTime::fromString(key, QStringLiteral("MMddHHmm"));
    if (!time.isValid())
        time = QDateTime::fromString(key, QStringLiteral("yyyyMMdd_HHmmss"));
    if (!time.isValid())
        time = QDateTime::fromString(key, QStringLiteral("MMdd_HHmmss"));
    if (!time.isValid() && key.contains(QLatin1Char('_')))
        time = QDateTime::fromString(key.section(QLatin1Char('_'), 0, 0), QStringLiteral("MMddHHmm"));
    return time;
}

QString TQVideoItem::recoveredName(const QString &path)
{
    return TQAVIRepair::repairedName(path);
}

void TQVideoItem::findCompanions(const QString &path, QStringList *out)
{
    if (!out)
        return;
    // The folders are taken as given and found ignoring case: on a disk that
    // tells case apart the upper-case form names nothing.
    const QString holding = QFileInfo(QDir::cleanPath(path)).absolutePath();
    const QString root = findOnDisk(QFileInfo(holding).absolutePath());
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return;

    int type = TQ_TYPE_NONE;
    const QString key = TQVideoGroup::recordingKey(path, &type);

    QList<int> companionTypes;
    switch (type) {
    case TQ_TYPE_NORMAL:
        companionTypes << TQ_TYPE_EVENT << TQ_TYPE_MANUAL;
        break;
    case TQ_TYPE_EVENT:
    case TQ_TYPE_MANUAL:
        companionTypes << TQ_TYPE_NORMAL;
        break;
    case TQ_TYPE_PARKING:
        companionTypes << TQ_TYPE_PARKING_EVENT;
        break;
    case TQ_TYPE_PARKING_EVENT:
        companionTypes << TQ_TYPE_PARKING;
        break;
    default:
        break;
    }

    for (int companionType : companionTypes) {
        const QString folderName = TQVideoFileList::typeFolderName(companionType);
        const QString folder = folderName.isEmpty()
            ? root
            : findOnDisk(QDir::cleanPath(root + QLatin1Char('/') + folderName + QLatin1Char('/')));
        if (folder.isEmpty())
            continue;
        const QStringList names = QDir(folder).entryList({QStringLiteral("*")}, QDir::Files | QDir::NoSymLinks,
                                                         QDir::Name | QDir::IgnoreCase);
        for (const QString &name : names) {
            const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + name);
            // No type asked for: the key alone, without a stat per file.
            if (TQVideoGroup::recordingKey(candidate, nullptr) == key)
                out->append(candidate);
        }
    }
}

bool TQVideoItem::isFile(const QString &path)
{
    const QString found = findOnDisk(path);
    return !found.isEmpty() && QFileInfo(found).isFile();
}

int TQVideoItem::recordingType(const QString &path, QDateTime *time)
{
    if (findOnDisk(path).isEmpty())
        return TQ_TYPE_NONE;
    int type = TQ_TYPE_NONE;
    const QString key = TQVideoGroup::recordingKey(path, &type);
    const QDateTime found = timeFromName(key);
    if (found.isValid()) {
        if (time)
            *time = found;
        return type;
    }
    TQVideoFileList *list = TQVideoFileList::instance();
    list->lastError = TQ_FILE_ERROR_NAME;
    list->lastErrorPath = path;
    return TQ_TYPE_NONE;
}

void TQVideoItem::readAviDuration()
{
    bool hasTarnDat = false;
    const QString dat = datFileOf(diskPath);
    if (!dat.isEmpty()) {
        // A data file that cannot be read vouches for nothing.
        QByteArray line;
        QFile file(dat);
        if (QFileInfo(dat).isFile() && file.open(QIODevice::ReadOnly))
            line = file.readLine(kDatLineLimit + 1);
        if (!line.toUpper().startsWith("TARN"))
            return;
        hasTarnDat = true;
    }
    FILE *file = openForRead(diskPath);
    if (!file)
        return;
    duration = TQAviReader::probeDuration(file, hasTarnDat);
    std::fclose(file);
}

void TQVideoItem::readMp4Duration()
{
    FILE *file = openForRead(diskPath);
    if (!file)
        return;
    duration = TQMp4Probe::probeDuration(file);
    std::fclose(file);
}
