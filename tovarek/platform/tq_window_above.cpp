#include "platform/tq_window_above.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QVector>

#include "platform/tq_xcb.h"

namespace platform {

namespace {

// EWMH _NET_WM_STATE client message actions.
constexpr quint32 kStateRemove = 0;
constexpr quint32 kStateAdd = 1;
// Source indication: a normal application.
constexpr quint32 kSourceApplication = 1;
// Atoms read from the state property; a window holds a handful.
constexpr quint32 kStateLongs = 1024;

// One connection of our own for the process, opened on first use. Qt's own
// connection is not reachable without private headers; the round trip after
// each request orders ours before whatever Qt sends next.
class Display
{
public:
    Display()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        c = xcb::connect(&root);
    }
    ~Display()
    {
        if (c)
            xcb_disconnect(c);
    }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool isOpen() const { return c && root; }

    xcb_atom_t atom(const char *name) { return xcb::internAtom(c, name); }

    QVector<xcb_atom_t> atoms(xcb_window_t window, xcb_atom_t property)
    {
        return xcb::longsProperty(c, window, property, XCB_ATOM_ATOM, kStateLongs);
    }

    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property)
    {
        const QVector<quint32> values = xcb::longsProperty(c, window, property, XCB_ATOM_WINDOW, 1);
        return values.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : values.first();
    }

    // EWMH: a compliant window manager names its check window on the root,
    // and the check window names itself.
    bool windowManagerRuns()
    {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const xcb_window_t child = windowProperty(root, check);
        return child != XCB_WINDOW_NONE && windowProperty(child, check) == child;
    }

    bool isMapped(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return mapped;
    }

    void sync() { xcb::roundTrip(c); }

    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
};

Display &display()
{
    static Display d;
    return d;
}

} // namespace

void setWindowAbove(quintptr windowId, bool above)
{
    Display &d = display();
    if (!d.isOpen() || windowId == 0)
        return;
    const auto window = xcb_window_t(windowId);
    const xcb_atom_t state = d.atom("_NET_WM_STATE");
    const xcb_atom_t aboveAtom = d.atom("_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || aboveAtom == XCB_ATOM_NONE)
        return;

    if (d.isMapped(window)) {
        if (!d.windowManagerRuns())
            return;
        const quint32 data[5] = {above ? kStateAdd : kStateRemove, aboveAtom, 0, kSourceApplication, 0};
        xcb::sendClientMessage(d.c, d.root, window, state,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, data);
    } else {
        QVector<xcb_atom_t> atoms = d.atoms(window, state);
        const bool has = atoms.contains(aboveAtom);
        if (has == above)
            return;
        if (above)
            atoms.append(aboveAtom);
        else
            atoms.removeAll(aboveAtom);
        if (atoms.isEmpty())
            xcb_delete_property(d.c, window, state);
        else
            xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, quint32(atoms.size()),
                                atoms.constData());
    }
    d.sync();
}

bool isWindowAbove(quintptr windowId)
{
    Display &d = display();
    if (!d.isOpen() || windowId == 0)
        return false;
    return d.atoms(xcb_window_t(windowId), d.atom("_NET_WM_STATE")).contains(d.atom("_NET_WM_STATE_ABOVE"));
}

} // namespace platform
