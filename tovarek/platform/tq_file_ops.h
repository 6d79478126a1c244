#ifndef PLATFORM_TQ_FILE_OPS_H
#define PLATFORM_TQ_FILE_OPS_H

#include <QString>

class QFile;

namespace platform {

// Moves a file, failing when the destination exists (never overwrites), like
// MoveFileW. Paths are used as given: on Linux a backslash is part of a name.
// On failure *error holds the system error code (errno).
bool moveFileNoReplace(const QString &from, const QString &to, int *error);

// Opens `file` on path for writing, as a file of this user's alone: a new
// file is made with mode 0600 whatever the umask; one already there must be
// this user's own regular file (never a link, never another account's), and
// it is made 0600 before it is emptied. Nothing written is ever readable by
// others. On failure *error holds the system error code (errno).
bool openOwnerOnlyForWriting(QFile &file, const QString &path, int *error = nullptr);

// Puts an opened file or folder right as this user's alone: it must be of
// `kind` (the file-type bits of st_mode: S_IFREG, S_IFDIR) and this user's
// own, and gets exactly `mode` when its permissions differ. 0 when it is so
// now, else the system error code (EPERM: another kind, or another account's).
int makeOwnerOnly(int descriptor, unsigned kind, unsigned mode);

} // namespace platform

#endif // PLATFORM_TQ_FILE_OPS_H
