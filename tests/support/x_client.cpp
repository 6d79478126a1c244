#include "support/x_client.h"

#include <cstdlib>
#include <cstring>

namespace fixture {

XClient::XClient()
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
}

XClient::~XClient()
{
    xcb_disconnect(c);
}

xcb_atom_t XClient::atom(const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t XClient::createWindow(xcb_window_t parent, bool map)
{
    const xcb_window_t id = xcb_generate_id(c);
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent ? parent : root, 10, 10, 100, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    if (map)
        xcb_map_window(c, id);
    sync();
    return id;
}

void XClient::setText(xcb_window_t window, const char *property, const char *type, const QByteArray &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8, quint32(text.size()),
                        text.constData());
    sync();
}

void XClient::setLongs(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QVector<quint32> &values)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 32, quint32(values.size()),
                        values.constData());
    sync();
}

void XClient::deleteProperty(xcb_window_t window, const char *property)
{
    xcb_delete_property(c, window, atom(property));
    sync();
}

void XClient::sync()
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void XClient::watchTopLevels()
{
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    sync();
}

QVector<XClient::MapChange> XClient::mapChanges()
{
    // The events of every change made before the round trip's request come
    // ahead of its reply.
    sync();
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        note(event);
        std::free(event);
    }
    return changes;
}

bool XClient::sameClient(xcb_window_t a, xcb_window_t b) const
{
    const quint32 base = ~xcb_get_setup(c)->resource_id_mask;
    return (a & base) == (b & base);
}

void XClient::note(const xcb_generic_event_t *event)
{
    const auto type = event->response_type & 0x7f;
    if (type == XCB_MAP_NOTIFY) {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->event == root)
            changes.append({map->window, true});
    } else if (type == XCB_UNMAP_NOTIFY) {
        const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        if (unmap->event == root)
            changes.append({unmap->window, false});
    }
}

bool XClient::takeClientMessage(xcb_atom_t type, xcb_client_message_event_t *out)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        note(event);
        const bool match = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && reinterpret_cast<xcb_client_message_event_t *>(event)->type == type;
        if (match)
            std::memcpy(out, event, sizeof *out);
        std::free(event);
        if (match)
            return true;
    }
    return false;
}

xcb_window_t XClient::focus()
{
    auto *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = reply ? reply->focus : 0;
    std::free(reply);
    return window;
}

QVector<xcb_window_t> XClient::stack()
{
    QVector<xcb_window_t> out;
    auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return out;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        out.append(children[i]);
    std::free(tree);
    return out;
}

bool XClient::isViewable(xcb_window_t window)
{
    auto *attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

QRect XClient::geometry(xcb_window_t window)
{
    auto *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!reply)
        return QRect();
    const QRect rect(reply->x, reply->y, reply->width, reply->height);
    std::free(reply);
    return rect;
}

} // namespace fixture
