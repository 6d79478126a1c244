#ifndef PLAYBACK_TQ_PANEL_DIALOGS_H
#define PLAYBACK_TQ_PANEL_DIALOGS_H

#include <QString>

class QWidget;

// Where the control panel's open dialogs (file and folder) start: the folder
// last chosen for loading while it still exists, else panelSaveFolder().
// Never a folder that does not exist: the dialog would open on its parent
// with the missing name typed in as the file name, or, when the parent is
// missing too, in whatever folder a dialog last showed or the process's
// working folder.
QString panelOpenFolder();

// Where the control panel's save dialogs (picture and report) start:
// Documents when there is one, else home. Never the load folder: that is
// usually a memory card, which the camera loops over and formats.
QString panelSaveFolder();

// Remembers the folder the user chose for loading; only the open-folder
// dialog does this, a save never moves where the next dialog starts.
void rememberLoadFolder(const QString &folder);

// A save dialog of the panel that opens in `folder` with `proposedName` (may
// be empty) in the name field and asks nothing about existing files (the
// caller knows the name it will really write). Returns the chosen file as an
// absolute path, or an empty string when cancelled. A name typed without a
// folder lands in the folder the dialog showed, never in the process's
// working folder.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &proposedName,
                        const QString &filter);

#endif // PLAYBACK_TQ_PANEL_DIALOGS_H
