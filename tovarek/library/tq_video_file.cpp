#include "library/tq_video_file.h"

#include <QFileInfo>
#include <QUrl>

#include "library/tq_models.h"

bool tq_video_file::isVideoFile(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    if (info.isDir())
        return true;
    return videoSuffixes.contains(info.suffix().toLower());
}
