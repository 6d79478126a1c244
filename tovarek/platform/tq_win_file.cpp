#include "platform/tq_win_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

// POSIX stand-in for the Windows file handle (CreateFileW, ReadFile,
// WriteFile, SetFilePointer, GetFileSize). Linux has no mandatory sharing
// modes: other processes may always open, read and write the file while we
// hold it, which is what the Windows code asked for anyway (shared reading
// for read-only, shared writing for read-write), so sharing is implicit and
// no locks are taken.

TQWinFile::TQWinFile()
    : handle(-1)
{ }

TQWinFile::~TQWinFile()
{
    close();
}

bool TQWinFile::open(const QString &path, bool readOnly, bool createMissing)
{
    close();
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below and
    // has no effect on regular files. Mode 0666 lets the umask decide, as any
    // other program creating a file does.
    int flags = O_CLOEXEC | O_NONBLOCK | (readOnly ? O_RDONLY : O_RDWR);
    if (!readOnly && createMissing)
        flags |= O_CREAT;
    int fd;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    // Only regular files below the 32-bit limit: a larger file would have
    // its size and offsets silently cut to 32 bits by every caller.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || quint64(st.st_size) > kMaxSize) {
        ::close(fd);
        return false;
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags != -1)
        ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);

    handle = fd;
    this->path = path;
    return true;
}

uint32_t TQWinFile::size() const
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0 || st.st_size < 0 || quint64(st.st_size) > kMaxSize)
        return kInvalid;
    return uint32_t(st.st_size);
}

uint32_t TQWinFile::read(void *buffer, uint32_t n)
{
    if (handle < 0 || !buffer)
        return 0;
    char *out = static_cast<char *>(buffer);
    uint32_t done = 0;
    // read() may return less than asked (signals, very large requests);
    // keep going until the request is met or the file ends.
    while (done < n) {
        const ssize_t got = ::read(handle, out + done, size_t(n - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return done;
        }
        if (got == 0)
            break;
        done += uint32_t(got);
    }
    return done;
}

bool TQWinFile::write(const void *buffer, uint32_t n)
{
    if (handle < 0 || (!buffer && n))
        return false;
    const uint32_t at = position();
    if (at == kInvalid || quint64(at) + n > kMaxSize)
        return false;
    const char *in = static_cast<const char *>(buffer);
    uint32_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(handle, in + done, size_t(n - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0)
            return false;
        done += uint32_t(put);
    }
    return true;
}

uint32_t TQWinFile::position() const
{
    if (handle < 0)
        return kInvalid;
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0 || quint64(at) > kMaxSize)
        return kInvalid;
    return uint32_t(at);
}

uint32_t TQWinFile::seek(int64_t distance, int method)
{
    if (handle < 0)
        return kInvalid;
    int64_t origin = 0;
    if (method == Current) {
        const uint32_t at = position();
        if (at == kInvalid)
            return kInvalid;
        origin = at;
    } else if (method == End) {
        const uint32_t end = size();
        if (end == kInvalid)
            return kInvalid;
        origin = end;
    }
    // Bounding the distance first keeps origin + distance from overflowing.
    if (distance > int64_t(kMaxSize) || distance < -int64_t(kMaxSize))
        return kInvalid;
    const int64_t target = origin + distance;
    if (target < 0 || target > int64_t(kMaxSize))
        return kInvalid;
    if (::lseek(handle, off_t(target), SEEK_SET) != off_t(target))
        return kInvalid;
    return uint32_t(target);
}

bool TQWinFile::truncate(uint32_t n)
{
    if (handle < 0 || n > kMaxSize)
        return false;
    int rc;
    do {
        rc = ::ftruncate(handle, off_t(n));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void TQWinFile::close()
{
    if (handle >= 0) {
        // Linux closes the descriptor even when close() reports EINTR, so
        // retrying could close a descriptor another thread just opened.
        ::close(handle);
        handle = -1;
    }
    path.clear();
}
