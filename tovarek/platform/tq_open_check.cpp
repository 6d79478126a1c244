#include "platform/tq_open_check.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

namespace platform {

namespace {

// A descriptor closed on every path out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : fd(fd)
    { }
    ~Descriptor()
    {
        if (fd != -1)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    const int fd;
};

} // namespace

void ignoreLeaseBreakSignal()
{
    // Ignored rather than handled: no system call of any thread is cut short
    // by it, and nothing has to run in a signal handler.
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGIO, &action, nullptr);
}

bool checkOpenForReading(const QString &path, int *error)
{
    static const bool ignoring = (ignoreLeaseBreakSignal(), true);
    (void)ignoring;

    int code = 0;
    // O_NONBLOCK: an open that would break another process's lease fails with
    // EWOULDBLOCK instead of waiting for it (up to the kernel's lease-break
    // time), and a FIFO named like a recording does not block the GUI.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd == -1) {
        code = errno;
    } else if (::fcntl(file.fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(file.fd, F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN || errno == EBUSY) {
        // Refused because a writer has the file open (or mapped writable).
        code = EAGAIN;
    }
    // Any other refusal (EACCES: not our file; EINVAL: no leases on this file
    // system or not a regular file) only means the lease could not be asked
    // for.

    if (code == 0)
        return true;
    if (error)
        *error = code;
    return false;
}

} // namespace platform
