#ifndef PLATFORM_TQ_WINDOW_ABOVE_H
#define PLATFORM_TQ_WINDOW_ABOVE_H

#include <QtGlobal>

namespace platform {

// Keeps a top-level window above the others (the viewer in full-screen mode)
// or lets it go back among them, without moving, resizing or activating it.
//
// On X11 this is the EWMH state _NET_WM_STATE_ABOVE. A mapped window asks the
// window manager with a _NET_WM_STATE client message to the root window; a
// window that is not mapped (the viewer hides itself while it switches) gets
// the atom added to or removed from its _NET_WM_STATE property, which the
// window manager and Qt read when the window is mapped again. Without a
// window manager a mapped window is left alone: nobody would act on the
// request. Nothing happens outside Qt's xcb platform. The call waits until
// the X server has handled the request, so a map that Qt sends afterwards
// sees the property. GUI thread only.
void setWindowAbove(quintptr windowId, bool above);

// Whether the window's _NET_WM_STATE property holds _NET_WM_STATE_ABOVE.
bool isWindowAbove(quintptr windowId);

} // namespace platform

#endif // PLATFORM_TQ_WINDOW_ABOVE_H
