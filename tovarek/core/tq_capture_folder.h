#ifndef CORE_TQ_CAPTURE_FOLDER_H
#define CORE_TQ_CAPTURE_FOLDER_H

#include <QString>

// Where a captured frame waits for the save, print or image dialog: a folder
// of its own per capture inside the temporary folder, made by mkdtemp (mode
// 0700, a name nobody can guess), so another account on the machine can
// neither read the frame nor put a file in its place. The folder goes with
// the last capture in it. GUI thread.
namespace tq_capture_folder {

// Makes a fresh folder and returns its path; empty (and logged) when none
// can be made.
QString make();

// Removes the captured file at path; then its folder too, when that is a
// folder make() made and nothing else is left in it. True when the file is
// gone.
bool removeCapture(const QString &path);

} // namespace tq_capture_folder

#endif // CORE_TQ_CAPTURE_FOLDER_H
