#ifndef PLATFORM_TQ_PRIVATE_FOLDER_H
#define PLATFORM_TQ_PRIVATE_FOLDER_H

#include <QString>

namespace platform {

// A folder of this user's that no other account can enter or write to, for
// what the program keeps for itself between two of its processes (the
// single-instance lock, the restart's list): the runtime folder
// ($XDG_RUNTIME_DIR, which Qt accepts only when it is the user's own with
// mode 0700, and otherwise makes as runtime-USER in the temporary folder)
// when it is a directory of this user's that others may not write to; else
// the folder "private" inside the settings folder, made with mode 0700 (an
// existing one of this user's, not a link, is put right to 0700). The
// settings folder itself may be open to the group (QSettings makes it under
// the umask): what another account could plant or swap in there is never
// taken, as the private folder must be this user's own directory.
// Empty when there is none; the reason, one plain line, in *problem.
QString privateFolder(QString *problem = nullptr);

// Opens the file `name` of the private folder for reading and writing,
// creating it with mode 0600 whatever the umask. The folder is checked again
// through the descriptor the file is opened in, so a folder swapped after
// privateFolder() looked is not used; the file must be a regular file of
// this user's (never a link), and is made 0600 when it is not. -1 when the
// file cannot be had, with the reason in *problem.
int openPrivateFile(const QString &name, QString *problem = nullptr);

} // namespace platform

#endif // PLATFORM_TQ_PRIVATE_FOLDER_H
