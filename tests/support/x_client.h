#ifndef SUPPORT_X_CLIENT_H
#define SUPPORT_X_CLIENT_H

#include <xcb/xcb.h>

#include <QByteArray>
#include <QRect>
#include <QVector>

namespace fixture {

// A connection of the test's own to the X display (a private Xvfb without a
// window manager), so that every property a window manager or a toolkit
// would set is under the test's control. Every call that changes something
// waits for the server, so the next look sees it.
class XClient
{
public:
    XClient();
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool isConnected() const { return root != 0; }

    // A top-level window shown or taken down, as the server reported it.
    struct MapChange {
        xcb_window_t window;
        bool mapped;
    };

    xcb_atom_t atom(const char *name);
    // A plain 100x80 window that reports structure and focus changes.
    xcb_window_t createWindow(xcb_window_t parent = 0, bool map = true);
    void setText(xcb_window_t window, const char *property, const char *type, const QByteArray &text);
    void setLongs(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QVector<quint32> &values);
    void deleteProperty(xcb_window_t window, const char *property);
    // A round trip: the server has handled every request sent before it.
    void sync();
    // From now on every top-level window that is mapped or unmapped is
    // noted, whichever client it belongs to.
    void watchTopLevels();
    // What was noted since watchTopLevels, in the server's order, up to
    // every request sent before this call.
    QVector<MapChange> mapChanges();
    // Both windows were made by one client: the ids of a client's resources
    // share a base of its own outside the server's resource mask. A client
    // that connects after another left may get the same base.
    bool sameClient(xcb_window_t a, xcb_window_t b) const;
    // Takes the first client message of `type` that arrived, dropping the
    // events before it; false when none did yet.
    bool takeClientMessage(xcb_atom_t type, xcb_client_message_event_t *out);
    xcb_window_t focus();
    // The root's children from the bottom of the stack to the top.
    QVector<xcb_window_t> stack();
    bool isViewable(xcb_window_t window);
    // Position in its parent and size; null when the window is gone.
    QRect geometry(xcb_window_t window);

    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;

private:
    void note(const xcb_generic_event_t *event);

    QVector<MapChange> changes;
};

} // namespace fixture

#endif // SUPPORT_X_CLIENT_H
