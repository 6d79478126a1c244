#ifndef PLATFORM_TQ_DESKTOP_PROGRAM_H
#define PLATFORM_TQ_DESKTOP_PROGRAM_H

#include <QString>

namespace platform {

// Whether the desktop names a program for the file's type, as the desktop's
// opener would look it up (the freedesktop MIME database, through xdg-mime:
// "query filetype", then "query default"). Qt hands a file to xdg-open and
// counts it opened once the launcher has started, even when the launcher then
// finds no program; this asks first. Only a clear "none" is false: without
// xdg-mime, or when it fails or does not answer within a few seconds, the
// opener is left to decide. Returns only once xdg-mime has answered or been
// given up on; in the application's thread the windows repaint meanwhile, but
// user input waits.
bool desktopHasProgramFor(const QString &path);

} // namespace platform

#endif // PLATFORM_TQ_DESKTOP_PROGRAM_H
