#ifndef SUPPORT_LOCK_LEFTOVERS_H
#define SUPPORT_LOCK_LEFTOVERS_H

#include <QString>

namespace fixture {

// The single-instance lock's System V segment and the semaphore guarding it
// live in the kernel, named through key files in the temporary folder. A
// holder that was killed leaves both, and removing the folder would orphan
// them for good. Removes them and their key files; call it when no holder
// runs any more.
void removeLockLeftovers(const QString &folder);

} // namespace fixture

#endif // SUPPORT_LOCK_LEFTOVERS_H
