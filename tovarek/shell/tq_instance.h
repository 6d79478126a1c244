#ifndef SHELL_TQ_INSTANCE_H
#define SHELL_TQ_INSTANCE_H

#include <QString>

#include "platform/tq_x11_windows.h"

// The running copy of the program is found by its top-level window titled
// "ZK_Ostrel" and, where the window's process can be examined, by that
// process running an executable of the same file name as this one.

// "ZK_Ostrel": the main window's title in every language, since another start
// looks for exactly this.
QString instanceTitle();

// Tells the user another copy runs, then reaches that copy's window: with
// `uninstall` it is asked to close (and this thread waits 200 ms for it),
// otherwise it is restored and brought to the front. Only a process that is
// about to end calls this.
void showAlreadyRunning(bool uninstall);

// Titled "ZK_Ostrel" exactly, and either its process cannot be examined or
// that process's executable path contains this executable's file name
// (ignoring case).
bool isInstanceWindow(platform::TQX11Windows &windows, platform::TQX11Windows::WindowId window);
// Enumeration callbacks: each treats one top-level window and returns true so
// that the enumeration goes on to the next.
// A visible instance window is restored when minimised, then activated.
bool activateInstanceWindow(platform::TQX11Windows &windows, platform::TQX11Windows::WindowId window);
// A visible window titled "ZK_Ostrel" is asked to close; no executable test.
bool closeInstanceWindow(platform::TQX11Windows &windows, platform::TQX11Windows::WindowId window);

#endif // SHELL_TQ_INSTANCE_H
