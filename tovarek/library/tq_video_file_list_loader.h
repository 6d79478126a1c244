#ifndef LIBRARY_TQ_VIDEO_FILE_LIST_LOADER_H
#define LIBRARY_TQ_VIDEO_FILE_LIST_LOADER_H

#include <atomic>

#include <QList>
#include <QRunnable>
#include <QUrl>

// Loads recording files into the recording list on a pool thread. Started
// only on QThreadPool::globalInstance() at priority 5 and deleted by the
// pool; results come back through the list's listUpdateStarted() and
// listUpdateEnd(bool), queued to the GUI thread.
class TQVideoFileListLoader : public QRunnable
{
public:
    TQVideoFileListLoader(const QList<QUrl> &urls, bool playFirst);

    void run() override;

    // Set by the starter, read on the pool thread.
    QList<QUrl> urls;
    bool playFirst;

    // Loaders made so far, counted as each is made (by its starter, before
    // the pool runs it): a run asked for is known at once, long before its
    // start signal arrives.
    static std::atomic<quint64> made;
};

#endif // LIBRARY_TQ_VIDEO_FILE_LIST_LOADER_H
