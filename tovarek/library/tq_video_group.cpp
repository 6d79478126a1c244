#include "library/tq_video_group.h"

#include <algorithm>

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "library/tq_file_list_error.h"
#include "library/tq_find_on_disk.h"
#include "library/tq_models.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "platform/tq_process_lifetime.h"

namespace {

// The name tags the cameras append to a recording's name.
const char *const kNameTags[] = {"_FILE", "_TEMP", "_LBAT", "_PKTM", "_EXIT", "_RCVR", "_MENU"};

// The cards' read-only attribute, on Linux: the owner's write bit. Asking
// whether the current user may write would call every file writable when
// the viewer runs as root, and no file of a card mounted read-only.
bool isWritableFile(const QString &path)
{
    const QString found = findOnDisk(path);
    if (found.isEmpty())
        return false;
    // permission() takes the bit from the stat alone; permissions() would
    // also ask for the current user's access, three calls more per file.
    return QFileInfo(found).permission(QFileDevice::WriteOwner);
}

// The index key of a path: each letter case-folded on its own, as
// QString::compare ignoring case does.
QString foldedPath(const QString &path)
{
    QString key = path;
    QChar *c = key.data();
    const int size = key.size();
    for (int i = 0; i < size; ++i) {
        if (c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate()) {
            const uint folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c[i], c[i + 1]));
            c[i] = QChar(QChar::highSurrogate(folded));
            c[i + 1] = QChar(QChar::lowSurrogate(folded));
            ++i;
        } else {
            c[i] = c[i].toCaseFolded();
        }
    }
    return key;
}

} // namespace

TQVideoGroup::TQVideoGroup(int type)
    : QObject(nullptr)
    , type(type)
{ }

TQVideoGroup::TQVideoGroup(const QString &folder)
    : QObject(nullptr)
    , type(folderType(folder))
{
    if (type == TQ_TYPE_NONE)
        return;
    const QString onDisk = findOnDisk(folder);
    if (onDisk.isEmpty())
        return;
    const QStringList names = QDir(onDisk).entryList(TQModels::videoNameFilters());
    for (const QString &name : names) {
        const QString listed = QDir::cleanPath(onDisk + QLatin1Char('/') + name);
        const QString keyPath = QDir::cleanPath(folder + QLatin1Char('/') + name).toUpper();
        QDateTime time;
        if (!contains(keyPath) && TQVideoItem::recordingType(listed, &time) != TQ_TYPE_NONE) {
            auto *item = new TQVideoItem(QDir::cleanPath(folder + QLatin1Char('/') + name), &time, listed);
            if (item->duration != 0) {
                platform::keepForProcessLifetime(item);
                items.append(item);
            } else {
                qInfo().noquote() << "not valid" << keyPath;
                delete item;
            }
        } else {
            qInfo().noquote() << "NO Feasible" << keyPath;
        }
    }
}

TQVideoGroup::~TQVideoGroup() = default;

bool TQVideoGroup::contains(const QString &path)
{
    refreshIndex();
    const TQVideoItem *match = index.value(foldedPath(path));
    if (!match || match->path.compare(path, Qt::CaseInsensitive) != 0)
        return false;
    TQVideoFileList *list = TQVideoFileList::instance();
    list->lastError = TQ_FILE_ERROR_DUPLICATED;
    // The message names a file the user can find: the registered one as it
    // lies on disk, not its upper-case key.
    list->lastErrorPath = match->diskPath.isEmpty() ? path : match->diskPath;
    qInfo().noquote() << "file already exist!!" << path;
    return true;
}

void TQVideoGroup::refreshIndex()
{
    if (items.isSharedWith(indexedItems))
        return;
    index.clear();
    index.reserve(items.size());
    for (TQVideoItem *item : qAsConst(items))
        index.insert(foldedPath(item->path), item);
    indexedItems = items;
}

bool TQVideoGroup::addItem(const QString &path, const QDateTime &time)
{
    const QString keyPath = QDir::cleanPath(path).toUpper();
    if (contains(keyPath))
        return false;
    // The path as handed in is where the file was found; the item keeps it
    // for file access and the upper-case key path for everything else.
    auto *item = new TQVideoItem(keyPath, &time, path);
    if (item->duration == 0) {
        TQVideoFileList *list = TQVideoFileList::instance();
        list->lastError = TQ_FILE_ERROR_COMPATIBILITY;
        list->lastErrorPath = item->diskPath.isEmpty() ? QDir::cleanPath(path) : item->diskPath;
        delete item;
        return false;
    }
    item->accepted = true;
    // Nobody deletes an accepted item (see tq_video_item.h), not even when
    // the list drops its groups.
    platform::keepForProcessLifetime(item);
    refreshIndex();
    // Let go of the index's share first: appending to a shared list copies
    // it whole, once per file of a load.
    indexedItems.clear();
    items.append(item);
    index.insert(foldedPath(item->path), item);
    indexedItems = items;
    return true;
}

void TQVideoGroup::sort()
{
    std::sort(items.begin(), items.end(), [](const TQVideoItem *a, const TQVideoItem *b) { return a->time < b->time; });
}

int TQVideoGroup::folderType(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).toUpper();
    if (name.contains(QLatin1String("DCIM")))
        return TQ_TYPE_NORMAL;
    if (name.contains(QLatin1String("VIDEO")))
        return TQ_TYPE_NORMAL;
    if (name.contains(QLatin1String("EVENT")))
        return TQ_TYPE_EVENT;
    return TQ_TYPE_NONE;
}

void TQVideoGroup::collectFiles(const QString &folder, QList<QUrl> *urls, bool checkFolder)
{
    if (!urls)
        return;
    if (checkFolder && folderType(folder) == TQ_TYPE_NONE)
        return;
    QString listed = findOnDisk(folder);
    if (listed.isEmpty())
        return;
    const QString ownName = QFileInfo(listed).fileName().toUpper();
    if (ownName == QLatin1String("DCIM") || ownName == QLatin1String("EVENT")) {
        const QString media = findOnDisk(QDir::cleanPath(listed + QStringLiteral("/100MEDIA")));
        if (!media.isEmpty())
            listed = media;
    }
    const QStringList names = QDir(listed).entryList(TQModels::videoNameFilters());
    for (const QString &name : names) {
        const QString file = QDir::cleanPath(listed + QLatin1Char('/') + name);
        if (TQVideoItem::recordingType(file, nullptr) != TQ_TYPE_NONE)
            urls->append(QUrl::fromLocalFile(file));
    }
}

QString TQVideoGroup::recordingKey(const QString &path, int *type)
{
    const QString working = QDir::cleanPath(path).toUpper();

    if (type) {
        if (!isWritableFile(path)) {
            *type = TQ_TYPE_EVENT;
        } else {
            // The parent's and the grandparent's names; a level above the
            // top counts as a name other than "EVENT".
            QStringList parts = working.split(QLatin1Char('/'));
            parts.removeLast();
            const QString parent = parts.isEmpty() ? QString() : parts.takeLast();
            const QString grandparent = parts.isEmpty() ? QString() : parts.last();
            *type = parent == QLatin1String("EVENT") || grandparent == QLatin1String("EVENT") ? TQ_TYPE_EVENT
                                                                                              : TQ_TYPE_NORMAL;
        }
    }

    const QString base = QFileInfo(working).baseName();
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("AVI"))
        return base;
    return base.section(QLatin1Char('_'), 0, 0);
}

bool TQVideoGroup::findTag(const QString &name, QString *tag)
{
    for (const char *candidate : kNameTags) {
        if (name.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
            if (tag)
                *tag = QLatin1String(candidate);
            return true;
        }
    }
    if (tag)
        tag->clear();
    return false;
}
