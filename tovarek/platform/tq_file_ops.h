#ifndef PLATFORM_TQ_FILE_OPS_H
#define PLATFORM_TQ_FILE_OPS_H

#include <QString>

namespace platform {

// Moves a file, failing when the destination exists (never overwrites), like
// MoveFileW. Paths are used as given: on Linux a backslash is part of a name.
// On failure *error holds the system error code (errno).
bool moveFileNoReplace(const QString &from, const QString &to, int *error);

} // namespace platform

#endif // PLATFORM_TQ_FILE_OPS_H
