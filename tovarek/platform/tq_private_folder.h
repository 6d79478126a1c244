#ifndef PLATFORM_TQ_PRIVATE_FOLDER_H
#define PLATFORM_TQ_PRIVATE_FOLDER_H

#include <QIODevice>
#include <QString>

class QFile;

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

// What openPrivateFile makes of what it finds in the place of the file.
enum class PrivateFileUse {
    // The single-instance lock, kept from one start to the next: a file of
    // this user's alone (a regular file, mode 0600, one link), as every
    // running copy's lock is, is taken as it is. Any other file of that name
    // is removed and made afresh: one once open to others may still be held
    // open by another account, whose flock would refuse every start, and a
    // second name of another file of the user's would have that file's mode
    // changed.
    Lock,
    // Written anew: a file or a link in its place is removed, and a new file
    // is made.
    Write,
    // Read: only a regular file of this user's is opened; nothing is made,
    // changed or removed.
    Read,
};

// Opens the file `name` of the private folder for `use`, relative to the
// folder as opened and checked (a folder swapped after privateFolder()
// looked is never used) and never through a link in the file's place. A
// file that is made gets mode 0600 whatever the umask. -1 when the file
// cannot be had, with the reason in *problem.
int openPrivateFile(const QString &name, PrivateFileUse use, QString *problem = nullptr);
// The same, handed to `file` opened in `mode`; the file closes it.
bool openPrivateFile(QFile &file, const QString &name, PrivateFileUse use, QIODevice::OpenMode mode,
                     QString *problem = nullptr);

// Removes the file `name` from the private folder, checked as
// openPrivateFile checks it; never a folder. With a descriptor, only when
// the name still names the file open on it, so that nothing put in its
// place since is removed. True when the name is gone.
bool removePrivateFile(const QString &name, int descriptor = -1);

// Whether path names the file `name` in a place where the private folder is
// kept (the runtime folder, the folder "private" of the settings folder),
// also when named through a link, and whether or not that folder passes the
// checks now: another account may have put a folder of its own in the
// place, so such a file is had only through openPrivateFile.
bool namesPrivateFile(const QString &path, const QString &name);

} // namespace platform

#endif // PLATFORM_TQ_PRIVATE_FOLDER_H
