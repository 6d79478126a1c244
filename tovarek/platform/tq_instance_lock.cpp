#include "platform/tq_instance_lock.h"

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

#include "platform/tq_private_folder.h"

namespace platform {

TQInstanceLock::TQInstanceLock(const QString &key)
    : key(key)
{ }

TQInstanceLock::~TQInstanceLock()
{
    unlock();
}

TQInstanceLock::Result TQInstanceLock::lock()
{
    why.clear();
    if (fd != -1)
        return Result::Locked;
    const QString name = key + QStringLiteral(".lock");
    const int file = openPrivateFile(name, PrivateFileUse::Lock, &why);
    if (file == -1)
        return Result::Unavailable;
    int result;
    do {
        result = ::flock(file, LOCK_EX | LOCK_NB);
    } while (result == -1 && errno == EINTR);
    if (result == -1) {
        const int error = errno;
        ::close(file);
        // Only a holder says another copy runs; any other failure (no locks
        // on this file system) says nothing about one.
        if (error == EWOULDBLOCK)
            return Result::HeldByAnother;
        why = QStringLiteral("cannot lock %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)));
        return Result::Unavailable;
    }
    fd = file;
    return Result::Locked;
}

void TQInstanceLock::unlock()
{
    if (fd == -1)
        return;
    ::close(fd);
    fd = -1;
}

} // namespace platform
