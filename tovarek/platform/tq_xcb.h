#ifndef PLATFORM_TQ_XCB_H
#define PLATFORM_TQ_XCB_H

#include <xcb/xcb.h>

#include <QVector>
#include <QtGlobal>

// The few xcb steps the platform's X window code shares: a connection of its
// own to the display DISPLAY names, atoms, a round trip and a client
// message. Only for code inside platform (the library alone links xcb).

namespace platform {
namespace xcb {

// A connection to DISPLAY and the root of its default screen; null (and no
// connection left open) when the display refuses or has no such screen.
xcb_connection_t *connect(xcb_window_t *root);

// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name);

// Waits until the server has handled every request sent before; the errors
// of those requests (a window gone meanwhile) arrive as events and are
// dropped, so that they do not pile up on a connection nobody reads.
void roundTrip(xcb_connection_t *c);

// The values of a format-32 property of type `type` (or of any type, with
// XCB_GET_PROPERTY_TYPE_ANY), at most `maxLongs` of them; empty when the
// window lacks the property or holds it in another type or format.
QVector<quint32> longsProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                               quint32 maxLongs);

// A format-32 client message about `window`, sent to `destination`.
void sendClientMessage(xcb_connection_t *c, xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                       quint32 eventMask, const quint32 (&data)[5]);

} // namespace xcb
} // namespace platform

#endif // PLATFORM_TQ_XCB_H
