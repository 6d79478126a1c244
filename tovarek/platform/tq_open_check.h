#ifndef PLATFORM_TQ_OPEN_CHECK_H
#define PLATFORM_TQ_OPEN_CHECK_H

#include <QString>

namespace platform {

// Whether a recording can be handed to the player: the file opens for
// reading and no other process has it open for writing (a camera tool or a
// copy still writing it). The file is closed again at once.
//
// On Linux the writers are found with a read lease (F_SETLEASE, F_RDLCK),
// which the kernel grants only while nobody has the file open for writing.
// Leases are granted on files the caller owns (or with CAP_LEASE) and on file
// systems that support them; where the lease cannot be asked for, the open
// alone decides. The open never waits on another process's lease.
//
// On failure *error holds the system error code (errno): ENOENT for a
// missing file, EACCES without read permission, EAGAIN for a file that is
// being written.
bool checkOpenForReading(const QString &path, int *error);

// While the read lease is held, a writer that opens the file breaks it, and
// the kernel tells the holder with SIGIO, whose default action ends the
// process. The program ignores that signal, once at start, before any thread
// is made; the check asks for it again before its first lease, for callers
// that did not. Nothing else in the program waits for SIGIO.
void ignoreLeaseBreakSignal();

} // namespace platform

#endif // PLATFORM_TQ_OPEN_CHECK_H
