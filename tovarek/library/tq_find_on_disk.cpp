#include "library/tq_find_on_disk.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>
#include <QStringList>

namespace {

// Matching key of a name: upper case as the library's paths are, then
// folded, so "straße" (upper case "STRASSE") and "Clip.Avi" both match.
QString matchKey(const QString &name)
{
    return name.toUpper().toCaseFolded();
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Time-stamp granularity of a folder's file system, with a margin: FAT
// keeps modification times in 2-second steps, the Linux and Windows file
// systems in steps of milliseconds at most. Unknown kinds (network shares
// among them) get the safe value.
qint64 settleTimeMs(const QString &folder)
{
    static const char *const fine[] = {"ext2",  "ext3",    "ext4",  "xfs",  "btrfs", "f2fs",   "zfs",
                                       "tmpfs", "overlay", "exfat", "ntfs", "ntfs3", "fuseblk"};
    const QByteArray type = QStorageInfo(folder).fileSystemType().toLower();
    for (const char *name : fine) {
        if (type == name)
            return 100;
    }
    return 3000;
}

// Listing a folder costs about a millisecond per thousand entries, and a
// load looks up the companion ".DAT" of every recording of a folder that
// holds thousands, nearly always finding none. So each folder's names are
// kept, keyed by matchKey, while the folder's modification time stays the
// same. A change in the same time-stamp step as the listing leaves that
// time unchanged, so a name the listing lacks counts as missing only once
// the listing was taken a whole step after the folder's last change;
// before that the folder is listed again. A name found is checked to
// still exist.
class FolderNames
{
public:
    QString find(const QString &folder, const QString &name)
    {
        const qint64 modified = QFileInfo(folder).lastModified().toMSecsSinceEpoch();
        const QString key = matchKey(name);
        QMutexLocker lock(&mutex);
        auto it = folders.find(folder);
        if (it != folders.end() && it->modified == modified) {
            const QString found = it->names.value(key);
            if (found.isEmpty() ? it->listedAt - it->modified >= it->settleTime
                                : QFileInfo::exists(joined(folder, found)))
                return found;
        }
        const qint64 settleTime = it != folders.end() ? it->settleTime : settleTimeMs(folder);
        if (folders.size() >= kMaxFolders)
            folders.clear();
        return folders.insert(folder, list(folder, modified, settleTime)).value().names.value(key);
    }

private:
    struct Listing {
        qint64 modified = 0; // the folder's modification time when listed
        qint64 listedAt = 0; // when the listing began
        qint64 settleTime = 0;
        QHash<QString, QString> names; // matchKey -> name as on disk
    };

    // Enough for a card's folders (DCIM, 100MEDIA, EVENT, the card itself)
    // and a few more; the oldest are not worth tracking one by one.
    static constexpr int kMaxFolders = 16;

    static Listing list(const QString &folder, qint64 modified, qint64 settleTime)
    {
        Listing listing;
        listing.modified = modified;
        listing.listedAt = QDateTime::currentMSecsSinceEpoch();
        listing.settleTime = settleTime;
        // By name, so that of two names differing only in case the same
        // one is found every time.
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        listing.names.reserve(entries.size());
        for (const QString &entry : entries) {
            const QString key = matchKey(entry);
            if (!listing.names.contains(key))
                listing.names.insert(key, entry);
        }
        return listing;
    }

    QMutex mutex;
    QHash<QString, Listing> folders;
};

FolderNames &folderNames()
{
    static FolderNames names;
    return names;
}

} // namespace

QString findOnDisk(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo::exists(clean))
        return clean;

    // Up to the deepest folder that exists as written, then down again,
    // each missing name matched in its folder ignoring case. The path itself
    // was just found missing; most look-ups (a recording's ".DAT") end in
    // its folder, so it is not asked about again.
    QString base = QFileInfo(clean).absoluteFilePath();
    QStringList missing;
    do {
        const int slash = base.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        missing.prepend(base.mid(slash + 1));
        base = slash == 0 ? QStringLiteral("/") : base.left(slash);
    } while (!QFileInfo::exists(base));
    for (int i = 0; i < missing.size(); ++i) {
        const QString &name = missing.at(i);
        // The first missing name is known not to exist as written.
        if (i > 0 && QFileInfo::exists(joined(base, name))) {
            base = joined(base, name);
            continue;
        }
        const QString found = folderNames().find(base, name);
        if (found.isEmpty())
            return QString();
        base = joined(base, found);
        // A listing names broken symbolic links too; a name that leads
        // nowhere is missing, like one that is not there at all.
        if (!QFileInfo::exists(base))
            return QString();
    }
    return base;
}
