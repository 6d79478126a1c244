#ifndef LIBRARY_TQ_VIDEO_FILE_LIST_H
#define LIBRARY_TQ_VIDEO_FILE_LIST_H

#include <atomic>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "library/tq_file_list_error.h"
// Complete types: the signals carry pointers to them across the meta-object system.
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"

// The one recording list of the process: the groups of recordings by type,
// the group the list panel shows, the recording being played and the last
// load error.
//
// Threads: addFiles runs on a pool thread (TQVideoFileListLoader); every
// other member runs on the GUI thread. There is no lock: while a load runs
// the main window keeps the list panel disabled, and it reads lastError only
// after listUpdateEnd has arrived. listUpdateStarted/listUpdateEnd are
// emitted on the pool thread (queued to the main window); playItemFound and
// noMoreItems on the GUI thread. Progress goes out through the main window's
// updateProgressBar (see tq_main_window_link.h), so the library needs
// nothing of the shell.
//
// Ownership: the list owns its groups; the groups never own their items,
// which live until the process ends.
class TQVideoFileList : public QObject
{
    Q_OBJECT

public:
    // Made on first use (by the main window, on the GUI thread); never deleted.
    static TQVideoFileList *instance();
    ~TQVideoFileList() override;

    QList<TQVideoGroup *> groups;
    TQVideoGroup *currentGroup = nullptr;
    // Set by the list panel and cleared by the main window; the list itself
    // only forgets them in clear().
    TQVideoGroup *playingGroup = nullptr;
    TQVideoItem *playingItem = nullptr;
    int lastError = TQ_FILE_ERROR_NONE;
    QString lastErrorPath;

    // Set by the GUI (progress dialog's cancel), read by the load run on its
    // pool thread after each classified file; atomic, as two threads share it.
    static std::atomic<bool> cancelRequested;

    // The load run (pool thread).
    void addFiles(QList<QUrl> urls, bool playFirst);

    bool setCurrentType(int type);
    TQVideoGroup *findGroup(int type) const;
    void sortGroups();
    void clearNewFlags();
    int playingIndex() const;
    bool stepItem(bool forward, TQVideoGroup **group, TQVideoItem **item) const;
    bool firstNewItem(TQVideoGroup **group, TQVideoItem **item) const;
    bool adjacentGroup(bool forward, TQVideoGroup **group) const;
    // Deletes the groups (their items stay alive) and forgets the shown and
    // playing group and item, which may be gone.
    void clear();

    static bool hasRecordingFolder(QString folder);
    static void scanFolders(QString folder, QList<QUrl> *urls);

    // The restart's own list (a path naming restartListPath's file, however
    // named) is written, read and deleted only inside the private folder as
    // checked then (platform::openPrivateFile), never through a link in its
    // place: another account may have put a folder of its own where the
    // path leads.
    bool saveListFile(QString path);
    // Deletes the file once read only when it is the restart's own list;
    // any other file named as a list is left as it was.
    static bool loadListFile(QString path, QList<QUrl> *urls);
    // Where the restart writes its list: "view_file_list.txt" in the user's
    // private folder, which no other account can write to. Empty when there
    // is no such folder.
    static QString restartListPath();

    static QString typeName(int type);
    static QString typeFolderName(int type);
    static bool isEventPair(QString a, QString b);

signals:
    void listUpdateStarted();
    void listUpdateEnd(bool playFirst);
    void playItemFound(TQVideoGroup *group, TQVideoItem *item, int previousIndex);
    void noMoreItems();

public slots:
    void playNextVideo();
    void playPreviousVideo();
    void playFirstAdded();
    void onCancel();

private:
    TQVideoFileList();
};

#endif // LIBRARY_TQ_VIDEO_FILE_LIST_H
