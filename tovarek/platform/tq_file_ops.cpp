#include "platform/tq_file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace platform {

bool moveFileNoReplace(const QString &from, const QString &to, int *error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int code = errno;
    // Some file systems (older FAT drivers among them) do not take the flag:
    // a hard link fails on an existing destination just as well. Where links
    // are not supported either, fall back to a checked plain rename.
    if (code == EINVAL || code == ENOSYS) {
        if (::link(src.constData(), dst.constData()) == 0) {
            if (::unlink(src.constData()) == 0)
                return true;
            // Leave one name, not two: take the new link back and report
            // why the old name could not go.
            code = errno;
            ::unlink(dst.constData());
        } else {
            code = errno;
            if (code == EPERM || code == EOPNOTSUPP) {
                // Not atomic: a file appearing between the check and the
                // rename would be replaced. Only reached on file systems
                // with neither RENAME_NOREPLACE nor hard links.
                if (::access(dst.constData(), F_OK) == 0)
                    code = EEXIST;
                else if (errno != ENOENT)
                    code = errno;
                else if (::rename(src.constData(), dst.constData()) == 0)
                    return true;
                else
                    code = errno;
            }
        }
    }
    if (error)
        *error = code;
    return false;
}

bool openOwnerOnlyForWriting(QFile &file, const QString &path, int *error)
{
    constexpr mode_t ownerOnly = 0600;
    // Not emptied on opening: a file that is not ours is left as it was.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, ownerOnly);
    int code = descriptor == -1 ? errno : makeOwnerOnly(descriptor, S_IFREG, ownerOnly);
    if (code == 0 && ::ftruncate(descriptor, 0) != 0)
        code = errno;
    if (code == 0 && !file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        code = EBADF;
    if (code == 0)
        return true;
    if (descriptor != -1)
        ::close(descriptor);
    if (error)
        *error = code;
    return false;
}

int makeOwnerOnly(int descriptor, unsigned kind, unsigned mode)
{
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        return errno;
    if ((info.st_mode & S_IFMT) != kind || info.st_uid != ::geteuid())
        return EPERM;
    if ((info.st_mode & 07777) != mode && ::fchmod(descriptor, mode) != 0)
        return errno;
    return 0;
}

} // namespace platform
