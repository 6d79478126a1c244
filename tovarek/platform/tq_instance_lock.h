#ifndef PLATFORM_TQ_INSTANCE_LOCK_H
#define PLATFORM_TQ_INSTANCE_LOCK_H

#include <QString>

namespace platform {

// The single-instance lock of one user: an flock on the file KEY.lock in the
// user's private folder (platform/tq_private_folder.h). Another account never
// reaches that folder, so it can neither refuse nor hold up this user's
// start; two starts of the same user see each other.
//
// The kernel drops the flock when the holding process ends, however it ends
// (kill -9, a crash), so a killed instance leaves nothing that refuses the
// next start. Taking the lock never waits: a lock held by a live process is
// refused at once.
class TQInstanceLock
{
public:
    explicit TQInstanceLock(const QString &key);
    ~TQInstanceLock();
    TQInstanceLock(const TQInstanceLock &) = delete;
    TQInstanceLock &operator=(const TQInstanceLock &) = delete;

    // True when this object now holds the lock (also when it already did).
    // False when another process holds it, and when no lock file can be
    // made (no private folder, a full or read-only file system).
    bool lock();
    // Lets the lock go; the next start may take it at once.
    void unlock();
    bool isLocked() const { return fd != -1; }

private:
    const QString key;
    int fd = -1;
};

} // namespace platform

#endif // PLATFORM_TQ_INSTANCE_LOCK_H
