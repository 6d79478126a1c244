#include "library/tq_video_file_list.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>

#include "formats/tq_avi_repair.h"
#include "library/tq_find_on_disk.h"
#include "library/tq_main_window_link.h"
#include "library/tq_video_type.h"
#include "platform/tq_file_ops.h"
#include "platform/tq_private_folder.h"

std::atomic<bool> TQVideoFileList::cancelRequested(false);

namespace {

// Accepted files are counted per type for the types 0 to 9.
constexpr int kCountedTypes = 10;
constexpr unsigned long kProgressPauseMs = 5;
// Far above any list the restart writes (a path is a few hundred bytes at
// most, a card holds some thousands of recordings).
constexpr qint64 kMaxListFileBytes = 64 * 1024 * 1024;

const QString kRestartListName = QStringLiteral("view_file_list.txt");

// Whether path names the restart's own list, however it is named (relative,
// through a link to it), also when the folder in its place is not the
// user's: that list is written and read only inside the checked folder.
bool isRestartList(const QString &path)
{
    return platform::namesPrivateFile(path, kRestartListName);
}

// The paths of a list file's text, one a line.
void appendListPaths(const QByteArray &bytes, QList<QUrl> *urls)
{
    QTextStream stream(bytes, QIODevice::ReadOnly);
    stream.setCodec(QTextCodec::codecForLocale());
    const QStringList lines = stream.readAll().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        urls->append(QUrl::fromLocalFile(line));
}

QStringList recordingSubFolders(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace

TQVideoFileList *TQVideoFileList::instance()
{
    static TQVideoFileList *list = new TQVideoFileList;
    return list;
}

TQVideoFileList::TQVideoFileList()
    : QObject(nullptr)
{
    for (int type : recordingGroupTypes)
        groups.append(new TQVideoGroup(type));
}

TQVideoFileList::~TQVideoFileList()
{
    clear();
}

void TQVideoFileList::addFiles(QList<QUrl> urls, bool playFirst)
{
    emit listUpdateStarted();

    cancelRequested = false;
    clearNewFlags();
    int accepted[kCountedTypes] = {};
    // The last percentage sent; each new one is sent once.
    int lastPercent = -1;

    const int n = urls.size();
    for (int i = 1; i <= n; ++i) {
        const int percent = int(double(i) / double(n) * 100.0);
        if (percent != lastPercent) {
            lastPercent = percent;
            if (mainWindow)
                emit mainWindow->updateProgressBar(percent);
            QThread::msleep(kProgressPauseMs);
        }

        const QString path = urls.at(i - 1).toLocalFile();
        // A list file holds the items' upper-case paths; on a disk that
        // tells case apart the file is found under its own name.
        QString onDisk = findOnDisk(path);
        if (onDisk.isEmpty()) {
            // An "_EXIT" recording repaired by an earlier run now carries its
            // "_RCVR" name (its folders keep theirs).
            if (TQAVIRepair::hasExitTag(path))
                onDisk = findOnDisk(TQAVIRepair::repairedName(path));
            // A missing file ends the run; what was added so far stays.
            if (onDisk.isEmpty())
                break;
        }

        QDateTime time;
        const int type = TQVideoItem::recordingType(onDisk, &time);
        if (type == TQ_TYPE_NONE)
            continue;

        TQVideoGroup *group = findGroup(type);
        if (!group) {
            group = new TQVideoGroup(type);
            groups.append(group);
        }
        if (group->addItem(onDisk, time) && type >= 0 && type < kCountedTypes)
            ++accepted[type];

        if (cancelRequested)
            break;
    }

    sortGroups();

    int typesWithFiles = 0;
    int shownType = TQ_TYPE_NONE;
    for (int type = 0; type < kCountedTypes; ++type) {
        if (accepted[type] > 0) {
            ++typesWithFiles;
            shownType = type;
        }
    }
    if (typesWithFiles == 1)
        setCurrentType(shownType);

    emit listUpdateEnd(playFirst);
}

bool TQVideoFileList::setCurrentType(int type)
{
    TQVideoGroup *group = findGroup(type);
    if (!group)
        return false;
    currentGroup = group;
    return true;
}

TQVideoGroup *TQVideoFileList::findGroup(int type) const
{
    for (TQVideoGroup *group : groups) {
        if (group->type == type)
            return group;
    }
    return nullptr;
}

void TQVideoFileList::sortGroups()
{
    for (TQVideoGroup *group : groups)
        group->sort();
}

void TQVideoFileList::clearNewFlags()
{
    for (TQVideoGroup *group : groups) {
        for (TQVideoItem *item : group->items)
            item->isNew = false;
    }
}

int TQVideoFileList::playingIndex() const
{
    if (!playingGroup || !playingItem)
        return -1;
    return playingGroup->items.indexOf(playingItem);
}

bool TQVideoFileList::stepItem(bool forward, TQVideoGroup **group, TQVideoItem **item) const
{
    if (group)
        *group = nullptr;
    if (item)
        *item = nullptr;
    if (!playingItem || !playingGroup)
        return false;
    // No wrap-around; a playing item that left its group steps forward to
    // the group's first item.
    const int index = playingIndex() + (forward ? 1 : -1);
    if (index < 0 || index >= playingGroup->items.size())
        return false;
    if (group)
        *group = playingGroup;
    if (item)
        *item = playingGroup->items.at(index);
    return true;
}

bool TQVideoFileList::firstNewItem(TQVideoGroup **group, TQVideoItem **item) const
{
    if (group)
        *group = nullptr;
    if (item)
        *item = nullptr;
    if (!currentGroup)
        return false;
    for (TQVideoItem *candidate : currentGroup->items) {
        if (candidate->isNew) {
            if (group)
                *group = currentGroup;
            if (item)
                *item = candidate;
            return true;
        }
    }
    return false;
}

bool TQVideoFileList::adjacentGroup(bool forward, TQVideoGroup **group) const
{
    if (group)
        *group = nullptr;
    if (!playingGroup)
        return false;
    const int step = forward ? 1 : -1;
    for (int i = groups.indexOf(playingGroup) + step; i >= 0 && i < groups.size(); i += step) {
        if (!groups.at(i)->items.isEmpty()) {
            if (group)
                *group = groups.at(i);
            return true;
        }
    }
    return false;
}

void TQVideoFileList::clear()
{
    qDeleteAll(groups);
    groups.clear();
    // Nothing may follow these into deleted groups (a pending step included).
    currentGroup = nullptr;
    playingGroup = nullptr;
    playingItem = nullptr;
}

bool TQVideoFileList::hasRecordingFolder(QString folder)
{
    for (const QString &name : recordingSubFolders(folder)) {
        if (TQVideoGroup::folderType(name) != TQ_TYPE_NONE)
            return true;
    }
    return false;
}

void TQVideoFileList::scanFolders(QString folder, QList<QUrl> *urls)
{
    if (!urls)
        return;
    for (const QString &name : recordingSubFolders(folder)) {
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
        if (TQVideoGroup::folderType(path) != TQ_TYPE_NONE)
            TQVideoGroup::collectFiles(path, urls, true);
    }
}

bool TQVideoFileList::saveListFile(QString path)
{
    QStringList paths;
    for (const TQVideoGroup *group : groups) {
        for (const TQVideoItem *item : group->items)
            paths.append(item->path);
    }
    if (paths.isEmpty())
        return false;

    // The list names the user's recordings: 0600 from its making on.
    QFile file;
    const bool opened = isRestartList(path)
        ? platform::openPrivateFile(file, kRestartListName, platform::PrivateFileUse::Write, QIODevice::WriteOnly)
        : platform::openOwnerOnlyForWriting(file, path);
    if (!opened)
        return false;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForLocale());
    stream << paths.join(QLatin1Char('\n'));
    stream.flush();
    // A full disk must not pass for a written list: the restart would come
    // back with fewer recordings than it left with.
    const bool written = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool TQVideoFileList::loadListFile(QString path, QList<QUrl> *urls)
{
    if (!urls)
        return false;
    QFile file;
    const bool restartList = isRestartList(path);
    if (restartList) {
        if (!platform::openPrivateFile(file, kRestartListName, platform::PrivateFileUse::Read,
                                       QIODevice::ReadOnly | QIODevice::Text))
            return false;
    } else {
        // Only a regular file: the name comes from the command line, and a
        // device or a pipe would be read without end.
        if (!QFileInfo(path).isFile())
            return false;
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
    }
    // Only of a size a list can have.
    if (file.size() > kMaxListFileBytes)
        return false;
    const QByteArray bytes = file.read(kMaxListFileBytes + 1);
    if (bytes.size() > kMaxListFileBytes || file.error() != QFileDevice::NoError)
        return false;

    urls->clear();
    appendListPaths(bytes, urls);
    // The restart's list has done its work (the file that was read); a file
    // the user named stays.
    if (restartList)
        platform::removePrivateFile(kRestartListName, file.handle());
    file.close();
    return true;
}

QString TQVideoFileList::restartListPath()
{
    const QString folder = platform::privateFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + kRestartListName;
}

QString TQVideoFileList::typeName(int type)
{
    switch (type) {
    case TQ_TYPE_NORMAL:
        return QObject::tr("TQSTRING_TYPE_NORMAL");
    case TQ_TYPE_EVENT:
        return QObject::tr("TQSTRING_TYPE_EVENT");
    case TQ_TYPE_MANUAL:
        return QObject::tr("TQSTRING_TYPE_MANUAL");
    case TQ_TYPE_PARKING:
        return QObject::tr("TQSTRING_TYPE_PARKING");
    case TQ_TYPE_PARKING_EVENT:
        return QObject::tr("TQSTRING_TYPE_PARKING_EVENT");
    default:
        return QString();
    }
}

QString TQVideoFileList::typeFolderName(int type)
{
    switch (type) {
    case TQ_TYPE_NORMAL:
        return QStringLiteral("DCIM");
    case TQ_TYPE_EVENT:
        return QStringLiteral("EVENT");
    default:
        return QString();
    }
}

bool TQVideoFileList::isEventPair(QString a, QString b)
{
    return a.contains(QLatin1String("EVENT"), Qt::CaseInsensitive)
        && !b.contains(QLatin1String("EVENT"), Qt::CaseInsensitive);
}

void TQVideoFileList::playNextVideo()
{
    if (!playingItem || !playingGroup)
        return;
    TQVideoGroup *group = nullptr;
    TQVideoItem *item = nullptr;
    if (stepItem(true, &group, &item)) {
        emit playItemFound(group, item, playingIndex());
        return;
    }
    // The next-file button does nothing at the end of a group; the step
    // after a recording ended stops the playback. The button class lives in
    // the services, a floor above, so it is recognised by its meta-object name.
    const QObject *caller = sender();
    if (!caller || !caller->inherits("TQToolButton"))
        emit noMoreItems();
}

void TQVideoFileList::playPreviousVideo()
{
    if (!playingItem || !playingGroup)
        return;
    TQVideoGroup *group = nullptr;
    TQVideoItem *item = nullptr;
    if (stepItem(false, &group, &item))
        emit playItemFound(group, item, playingIndex());
}

void TQVideoFileList::playFirstAdded()
{
    const int index = playingIndex();
    TQVideoGroup *group = nullptr;
    TQVideoItem *item = nullptr;
    if (firstNewItem(&group, &item))
        emit playItemFound(group, item, index);
}

void TQVideoFileList::onCancel()
{
    cancelRequested = true;
}
