#include "library/tq_video_file_list_loader.h"

#include "library/tq_video_file_list.h"

std::atomic<quint64> TQVideoFileListLoader::made {0};

TQVideoFileListLoader::TQVideoFileListLoader(const QList<QUrl> &urls, bool playFirst)
    : urls(urls)
    , playFirst(playFirst)
{
    ++made;
}

void TQVideoFileListLoader::run()
{
    TQVideoFileList::instance()->addFiles(urls, playFirst);
}
