#ifndef SHELL_TQ_UI_MANAGER_H
#define SHELL_TQ_UI_MANAGER_H

#include <QObject>

// Holds the restart of the program; never instantiated.
class TQUIManager : public QObject
{
    Q_OBJECT

public:
    // Writes the recording list to TQVideoFileList::restartListPath, in the
    // user's own folder (when it holds recordings), asks the event loop to
    // quit, waits 2 s and starts this executable again with the list file as
    // its only argument (none when no list was written); the new process
    // deletes it once read. The single-instance lock is given up before the
    // new process starts, so it is not refused.
    static void restartApplication();
};

#endif // SHELL_TQ_UI_MANAGER_H
