#include "library/tq_video_item_loader.h"

#include "library/tq_video_item.h"

TQVideoItemLoader::TQVideoItemLoader(TQVideoItem *item)
    : item(item)
{ }

void TQVideoItemLoader::run()
{
    // Started, the track read unless the item has one (a recording opened
    // again keeps it), then the end that tells the main window it is ready.
    if (item)
        item->loadInfo();
}
