#include "library/tq_video_file_list_loader.h"

#include "library/tq_video_file_list.h"

TQVideoFileListLoader::TQVideoFileListLoader(const QList<QUrl> &urls, bool playFirst)
    : urls(urls)
    , playFirst(playFirst)
{ }

void TQVideoFileListLoader::run()
{
    TQVideoFileList::instance()->addFiles(urls, playFirst);
}
