#ifndef PLATFORM_TQ_INSTANCE_LOCK_H
#define PLATFORM_TQ_INSTANCE_LOCK_H

#include <QString>

namespace platform {

// The single-instance lock of one user: an flock on the file KEY.lock in the
// user's private folder (platform/tq_private_folder.h). Another account never
// reaches that folder, and a lock file found there that another account may
// have opened before (one not of mode 0600 with one link) is made afresh, so
// another account can neither refuse nor hold up this user's start; two
// starts of the same user see each other.
//
// The kernel drops the flock when the holding process ends, however it ends
// (kill -9, a crash), so a killed instance leaves nothing that refuses the
// next start. Taking the lock never waits: a lock held by a live process is
// refused at once.
class TQInstanceLock
{
public:
    enum class Result {
        // This object holds the lock (also when it already did).
        Locked,
        // Another process holds it: a running copy of this user's.
        HeldByAnother,
        // No lock can be had at all (no private folder, a full or read-only
        // file system, no flock there): whether a copy runs is not known.
        // problem() says why.
        Unavailable,
    };

    explicit TQInstanceLock(const QString &key);
    ~TQInstanceLock();
    TQInstanceLock(const TQInstanceLock &) = delete;
    TQInstanceLock &operator=(const TQInstanceLock &) = delete;

    Result lock();
    // Why the last lock() gave Unavailable, one plain line; empty otherwise.
    QString problem() const { return why; }
    // Lets the lock go; the next start may take it at once.
    void unlock();
    bool isLocked() const { return fd != -1; }

private:
    const QString key;
    int fd = -1;
    QString why;
};

} // namespace platform

#endif // PLATFORM_TQ_INSTANCE_LOCK_H
