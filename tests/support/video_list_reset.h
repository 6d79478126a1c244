#ifndef SUPPORT_VIDEO_LIST_RESET_H
#define SUPPORT_VIDEO_LIST_RESET_H

#include <QList>

#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"

namespace fixture {

// Brings the process's one recording list back to how it is made: empty
// groups of every recording type. Items outlive their groups by design, so
// the test frees them here. Header-only, so that the support library itself
// needs no part of the viewer.
inline void resetVideoFileList()
{
    TQVideoFileList *list = TQVideoFileList::instance();
    QList<TQVideoItem *> items;
    for (TQVideoGroup *group : list->groups)
        items += group->items;
    list->clear();
    qDeleteAll(items);
    for (int type : recordingGroupTypes)
        list->groups.append(new TQVideoGroup(type));
}

} // namespace fixture

#endif // SUPPORT_VIDEO_LIST_RESET_H
