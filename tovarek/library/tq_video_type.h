#ifndef LIBRARY_TQ_VIDEO_TYPE_H
#define LIBRARY_TQ_VIDEO_TYPE_H

#include <QList>

// The recording type of a file, a group, a type button and a type folder.
// Held in a plain int everywhere; the classification only ever produces
// normal, event and none, the others serve the companion rule and the
// display names.
enum TQVideoType {
    TQ_TYPE_NORMAL = 0, // folder "DCIM" or "VIDEO"
    TQ_TYPE_EVENT = 1, // folder "EVENT", or a read-only file
    TQ_TYPE_MANUAL = 2,
    TQ_TYPE_PARKING = 3,
    TQ_TYPE_PARKING_EVENT = 4,
    TQ_TYPE_NONE = 9999 // not a recording folder / not a recording
};

// The groups the recording list creates at start and the type buttons of
// the list panel, in this order: normal, event.
extern const QList<int> recordingGroupTypes;

#endif // LIBRARY_TQ_VIDEO_TYPE_H
