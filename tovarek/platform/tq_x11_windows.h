#ifndef PLATFORM_TQ_X11_WINDOWS_H
#define PLATFORM_TQ_X11_WINDOWS_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

struct xcb_connection_t;

namespace platform {

// The top-level windows of the X display, for finding another running copy of
// the program and bringing it to the front or asking it to close.
//
// The object opens a connection of its own to the display named by DISPLAY
// and keeps it for its lifetime; every call is a synchronous round trip on the
// calling thread. It stays unavailable (every query gives nothing, every
// request does nothing) when there is no X display for this process: no
// DISPLAY, a display that refuses the connection, or a Qt application running
// on another platform (offscreen, wayland), whose windows are not X windows,
// so that such a process never touches the windows of somebody's desktop.
class TQX11Windows
{
public:
    using WindowId = quint32;

    TQX11Windows();
    ~TQX11Windows();
    TQX11Windows(const TQX11Windows &) = delete;
    TQX11Windows &operator=(const TQX11Windows &) = delete;

    bool isAvailable() const { return connection != nullptr; }

    // The client windows, in the window manager's client list order when one
    // runs, else in stacking order from the bottom; a window manager's frame
    // stands for the client window inside it.
    QVector<WindowId> topLevelWindows();

    // _NET_WM_NAME, else WM_NAME; at most 254 characters.
    QString title(WindowId window);
    // Mapped, or unmapped by the window manager while it stays shown: on
    // another desktop (normal state) or minimised.
    bool isVisible(WindowId window);
    // Minimised: ICCCM iconic state or the EWMH hidden state.
    bool isIconic(WindowId window);
    // _NET_WM_PID; 0 when the window does not say, or says that it runs on
    // another machine (its process id means nothing here).
    quint32 processId(WindowId window);
    // The executable path of a local process; empty when it cannot be read.
    static QString processExecutable(quint32 pid);

    // Brings a minimised window back (maps it; a window manager takes that as
    // a request to de-iconify).
    void restore(WindowId window);
    // Raises and activates: through the window manager (_NET_ACTIVE_WINDOW)
    // when one runs, else by restacking and focusing the window directly.
    void activate(WindowId window);
    // Asks the window to close as if the user had closed it (WM_DELETE_WINDOW).
    // Does not wait for the other client to act.
    void requestClose(WindowId window);
    // Waits until the display has processed every request sent so far.
    void sync();

private:
    quint32 atom(const char *name);
    QByteArray property(WindowId window, quint32 name, quint32 type, quint32 maxLongs, quint32 *actualType = nullptr);
    quint32 cardinal(WindowId window, quint32 name, quint32 type, bool *found);
    bool hasProperty(WindowId window, quint32 name);
    void sendClientMessage(WindowId destination, WindowId window, quint32 type, quint32 eventMask,
                           const quint32 (&data)[5]);
    bool windowManagerRuns();
    // ICCCM WM_STATE; withdrawn (0) when the window has none.
    quint32 wmState(WindowId window);
    // EWMH _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
    bool isNetHidden(WindowId window);
    // The window's children from the bottom of the stack to the top.
    QVector<WindowId> children(WindowId window);
    void collectClients(WindowId window, int depth, QVector<WindowId> *out);

    xcb_connection_t *connection = nullptr;
    quint32 root = 0;
    QHash<QByteArray, quint32> atoms;
};

} // namespace platform

#endif // PLATFORM_TQ_X11_WINDOWS_H
