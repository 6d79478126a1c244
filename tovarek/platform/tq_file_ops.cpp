#include "platform/tq_file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

} // namespace platform
