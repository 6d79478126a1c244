#include "shell/tq_video_item_loader.h"

#include "library/tq_video_item.h"

TQVideoItemLoader::TQVideoItemLoader(TQVideoItem *item)
    : item(item)
{
}

void TQVideoItemLoader::run()
{
    if (!item)
        return;
    emit item->loadAVIInfoStarted();
    // A recording opened again keeps the track read the first time.
    if (!item->track)
        item->loadAVIInfo();
    emit item->loadAVIInfoEnd();
}
