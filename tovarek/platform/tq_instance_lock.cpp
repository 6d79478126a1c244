#include "platform/tq_instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QSharedMemory>

namespace platform {

namespace {

// An exclusive flock on a file beside the segment's key file, held for the
// span of one lock attempt. The kernel drops it when the process ends, however
// it ends, so a killed start never blocks the next one.
class StartTurn
{
public:
    explicit StartTurn(const QString &path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd == -1)
            return;
        int result;
        do {
            result = ::flock(fd, LOCK_EX);
        } while (result == -1 && errno == EINTR);
        if (result == -1) {
            ::close(fd);
            fd = -1;
        }
    }
    ~StartTurn()
    {
        if (fd != -1)
            ::close(fd);
    }
    StartTurn(const StartTurn &) = delete;
    StartTurn &operator=(const StartTurn &) = delete;

private:
    int fd = -1;
};

} // namespace

bool lockInstance(QSharedMemory *memory)
{
    // Starts take turns: a probe's short-lived attachment would otherwise make
    // a start racing over a leftover segment believe a live holder exists, and
    // both would give up. Without the turn (the file cannot be made) the start
    // goes on unguarded.
    const StartTurn turn(memory->nativeKey() + QStringLiteral(".start"));

    if (memory->attach(QSharedMemory::ReadOnly))
        memory->detach();

    if (memory->attach(QSharedMemory::ReadOnly)) {
        memory->detach();
        return false;
    }
    return memory->create(1, QSharedMemory::ReadWrite);
}

} // namespace platform
