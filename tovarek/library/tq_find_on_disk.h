#ifndef LIBRARY_TQ_FIND_ON_DISK_H
#define LIBRARY_TQ_FIND_ON_DISK_H

#include <QString>

// The cards' own file systems ignore case and the library keeps recording
// paths in upper case; a copy on a Linux disk does not ignore case. This
// gives the path under which an existing file or folder really lies: the
// path itself when it exists, else each missing component matched against
// its folder's listing ignoring case (an exact name wins). Empty when
// nothing matches or the match does not resolve (a broken symbolic link).
// Folder listings are kept between calls while the folder stays unchanged,
// so looking up many names of one folder costs a stat or two each. Safe on
// any thread.
QString findOnDisk(const QString &path);

#endif // LIBRARY_TQ_FIND_ON_DISK_H
