#include "platform/tq_xcb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace xcb {

xcb_connection_t *connect(xcb_window_t *root)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    *root = it.data->root;
    return c;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void roundTrip(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(c))
        std::free(event);
}

QVector<quint32> longsProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                               quint32 maxLongs)
{
    QVector<quint32> out;
    if (!c || name == XCB_ATOM_NONE)
        return out;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, maxLongs), nullptr);
    if (reply && reply->format == 32 && reply->type != XCB_ATOM_NONE
        && (type == XCB_GET_PROPERTY_TYPE_ANY || reply->type == type)) {
        // xcb hands the values over in this machine's byte order.
        const int n = std::min(xcb_get_property_value_length(reply) / 4, int(maxLongs));
        if (n > 0) {
            out.resize(n);
            std::memcpy(out.data(), xcb_get_property_value(reply), std::size_t(n) * 4);
        }
    }
    std::free(reply);
    return out;
}

void sendClientMessage(xcb_connection_t *c, xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                       quint32 eventMask, const quint32 (&data)[5])
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, destination, eventMask, reinterpret_cast<const char *>(&event));
}

} // namespace xcb
} // namespace platform
