#include "library/tq_video_type.h"

const QList<int> recordingGroupTypes = {TQ_TYPE_NORMAL, TQ_TYPE_EVENT};
