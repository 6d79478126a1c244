#ifndef PLATFORM_TQ_INSTANCE_LOCK_H
#define PLATFORM_TQ_INSTANCE_LOCK_H

class QSharedMemory;

namespace platform {

// Takes the single-instance lock: a 1-byte shared memory segment under the
// key of `memory`. Attach read-only first: a segment that another live
// process holds means another instance runs (false). Otherwise create it;
// a creation that fails for any reason also gives false.
//
// On Linux the segment is a System V one, which outlives a holder killed
// without detaching (kill -9, a crash). Before the test proper, one
// attach-and-detach clears such a leftover: detaching lets Qt remove a
// segment that no other process is attached to, while a live holder keeps
// its attachment and the segment stays. Starts take turns through an flock
// on a file beside the key file (native key + ".start"), so the probe of one
// start is never taken by another for a live holder.
//
// Releasing: detach `memory` (or destroy it); the last detach removes the
// segment and frees the key for the next start.
bool lockInstance(QSharedMemory *memory);

} // namespace platform

#endif // PLATFORM_TQ_INSTANCE_LOCK_H
