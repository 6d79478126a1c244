#ifndef PLATFORM_TQ_PRIVATE_FOLDER_H
#define PLATFORM_TQ_PRIVATE_FOLDER_H

#include <QString>

namespace platform {

// A folder of this user's that no other account can write to, for what the
// program keeps for itself between two of its processes (the single-instance
// lock, the restart's list): the runtime folder ($XDG_RUNTIME_DIR, which Qt
// accepts only when it is the user's own with mode 0700, and otherwise makes
// as runtime-USER in the temporary folder), else the folder of the program's
// settings. A folder that is not a directory owned by this user, or that
// others may write to, is not taken; empty when neither will do.
QString privateFolder();

} // namespace platform

#endif // PLATFORM_TQ_PRIVATE_FOLDER_H
