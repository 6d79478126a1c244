#ifndef LIBRARY_TQ_VIDEO_ITEM_LOADER_H
#define LIBRARY_TQ_VIDEO_ITEM_LOADER_H

#include <QRunnable>

class TQVideoItem;

// Reads the GPS track of one recording on a pool thread before it is
// played. Started only on QThreadPool::globalInstance() at priority 5 and
// deleted by the pool. The track is written before loadAVIInfoEnd() is
// emitted, and the GUI reads it only once that queued signal has arrived.
class TQVideoItemLoader : public QRunnable
{
public:
    explicit TQVideoItemLoader(TQVideoItem *item);

    void run() override;

    // Not owned; recordings live until the process ends.
    TQVideoItem *item;
};

#endif // LIBRARY_TQ_VIDEO_ITEM_LOADER_H
