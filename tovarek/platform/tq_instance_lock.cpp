#include "platform/tq_instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

#include "platform/tq_private_folder.h"

namespace platform {

TQInstanceLock::TQInstanceLock(const QString &key)
    : key(key)
{ }

TQInstanceLock::~TQInstanceLock()
{
    unlock();
}

bool TQInstanceLock::lock()
{
    if (fd != -1)
        return true;
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + key + QStringLiteral(".lock"));
    // O_NOFOLLOW: the lock is this file, never what a link in its place
    // points at.
    const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file == -1)
        return false;
    int result;
    do {
        result = ::flock(file, LOCK_EX | LOCK_NB);
    } while (result == -1 && errno == EINTR);
    if (result == -1) {
        ::close(file);
        return false;
    }
    fd = file;
    return true;
}

void TQInstanceLock::unlock()
{
    if (fd == -1)
        return;
    ::close(fd);
    fd = -1;
}

} // namespace platform
