#ifndef PLATFORM_TQ_DISPLAY_AWAKE_H
#define PLATFORM_TQ_DISPLAY_AWAKE_H

namespace platform {

// Keeps the display on while a recording plays, through the freedesktop
// screen-saver service on the session bus (org.freedesktop.ScreenSaver,
// Inhibit and UnInhibit):
//  - keepDisplayAwake(true) asks for one inhibition and keeps its cookie;
//    asking again while it is held does nothing, so the calls need not pair;
//  - keepDisplayAwake(false) gives the held cookie back, then closes the
//    program's own bus connection (the service ties the inhibition to it).
// Without a session bus, a service or a reply within half a second
// nothing is held and nothing is reported: the display then simply follows
// the desktop's own settings. GUI thread only; needs a QCoreApplication.
void keepDisplayAwake(bool awake);

} // namespace platform

#endif // PLATFORM_TQ_DISPLAY_AWAKE_H
