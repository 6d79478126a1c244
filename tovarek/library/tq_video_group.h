#ifndef LIBRARY_TQ_VIDEO_GROUP_H
#define LIBRARY_TQ_VIDEO_GROUP_H

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class TQVideoItem;

// The recordings of one type, sorted by recording time after each load.
// Owned by the recording list; holds its items without owning them (an
// accepted item lives until the process ends). addItem, contains and sort
// run on the load run's pool thread, collectFiles and folderType on the
// GUI thread.
class TQVideoGroup : public QObject
{
    Q_OBJECT

public:
    explicit TQVideoGroup(int type);
    // Scans folder by itself; nothing in the system uses it.
    explicit TQVideoGroup(const QString &folder);
    ~TQVideoGroup() override;

    // True when an item has path, ignoring case (leaves
    // TQ_FILE_ERROR_DUPLICATED with that item's file as on disk).
    bool contains(const QString &path);
    // True when a new item was made and accepted; a duplicate or an
    // incompatible file (duration 0, TQ_FILE_ERROR_COMPATIBILITY with the
    // file as on disk) is not.
    bool addItem(const QString &path, const QDateTime &time);
    // Ascending recording time; equal times keep no particular order.
    void sort();

    // Type of a folder by its own name: DCIM or VIDEO normal, EVENT event.
    static int folderType(const QString &path);
    // Appends the recordings of folder (its "100MEDIA" sub-folder for a
    // DCIM or EVENT folder) as local-file URLs; checkFolder first requires
    // a recording folder.
    static void collectFiles(const QString &folder, QList<QUrl> *urls, bool checkFolder);
    // The recording key of a file (upper case) and its type through type.
    static QString recordingKey(const QString &path, int *type);
    // The first of the known name tags in name; nothing in the system uses it.
    static bool findTag(const QString &name, QString *tag);

    int type;
    QList<TQVideoItem *> items;

private:
    // contains() runs once per file of a load, against every item: an index
    // of the items' folded paths keeps a load of thousands linear. It
    // describes `items` while `indexedItems` still shares its data; any
    // change made to `items` from outside breaks the sharing, and the index
    // is built again on the next look-up. (An item's path is set once, by
    // its constructor.)
    void refreshIndex();
    QList<TQVideoItem *> indexedItems;
    QHash<QString, TQVideoItem *> index;
};

#endif // LIBRARY_TQ_VIDEO_GROUP_H
