#include "platform/tq_x11_windows.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>

#include "platform/tq_xcb.h"

namespace platform {

namespace {

// ICCCM WM_STATE values.
constexpr quint32 kWithdrawnState = 0;
constexpr quint32 kNormalState = 1;
constexpr quint32 kIconicState = 3;
// Title bytes read: 254 characters of UTF-8 fit easily.
constexpr quint32 kTitleLongs = 256;
// How deep to look for a client window inside a window manager's frame.
constexpr int kMaxFrameDepth = 3;

bool displayWanted()
{
    // A Qt GUI process on another platform has no X windows of its own, and
    // must not reach into whatever display DISPLAY still names.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::platformName() == QLatin1String("xcb");
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

TQX11Windows::TQX11Windows()
{
    if (!displayWanted())
        return;
    xcb_window_t screenRoot = 0;
    connection = xcb::connect(&screenRoot);
    if (connection)
        root = screenRoot;
}

TQX11Windows::~TQX11Windows()
{
    if (connection)
        xcb_disconnect(connection);
}

quint32 TQX11Windows::atom(const char *name)
{
    const QByteArray key(name);
    const auto found = atoms.constFind(key);
    if (found != atoms.constEnd())
        return found.value();
    const quint32 value = xcb::internAtom(connection, name);
    atoms.insert(key, value);
    return value;
}

QByteArray TQX11Windows::property(WindowId window, quint32 name, quint32 type, quint32 maxLongs, quint32 *actualType)
{
    QByteArray value;
    if (actualType)
        *actualType = XCB_ATOM_NONE;
    if (!connection || name == XCB_ATOM_NONE)
        return value;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, maxLongs), nullptr);
    if (!reply)
        return value;
    if (reply->type != XCB_ATOM_NONE && (reply->format == 8 || reply->format == 16 || reply->format == 32)) {
        const int bytes = xcb_get_property_value_length(reply);
        if (bytes > 0 && quint32(bytes) <= maxLongs * 4)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), bytes);
        if (actualType)
            *actualType = reply->type;
    }
    std::free(reply);
    return value;
}

quint32 TQX11Windows::cardinal(WindowId window, quint32 name, quint32 type, bool *found)
{
    const QVector<quint32> values = xcb::longsProperty(connection, window, name, type, 1);
    *found = !values.isEmpty();
    return *found ? values.first() : 0;
}

bool TQX11Windows::hasProperty(WindowId window, quint32 name)
{
    quint32 type = XCB_ATOM_NONE;
    property(window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, &type);
    return type != XCB_ATOM_NONE;
}

bool TQX11Windows::windowManagerRuns()
{
    bool found = false;
    cardinal(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, &found);
    return found;
}

QVector<TQX11Windows::WindowId> TQX11Windows::children(WindowId window)
{
    QVector<WindowId> out;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return out;
    const xcb_window_t *list = xcb_query_tree_children(tree);
    out = QVector<WindowId>(list, list + xcb_query_tree_children_length(tree));
    std::free(tree);
    return out;
}

void TQX11Windows::collectClients(WindowId window, int depth, QVector<WindowId> *out)
{
    if (depth > kMaxFrameDepth)
        return;
    const quint32 wmState = atom("WM_STATE");
    for (const WindowId child : children(window)) {
        if (hasProperty(child, wmState))
            out->append(child);
        else
            collectClients(child, depth + 1, out);
    }
}

QVector<TQX11Windows::WindowId> TQX11Windows::topLevelWindows()
{
    QVector<WindowId> windows;
    if (!connection)
        return windows;

    if (windowManagerRuns()) {
        // A window manager keeps the list of the windows it manages; 4096
        // clients is far beyond any desktop.
        windows = xcb::longsProperty(connection, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
        if (!windows.isEmpty())
            return windows;
    }

    // No (EWMH) window manager: the root's children are the top-level windows,
    // except that a frame of a plain ICCCM manager holds the client inside.
    const quint32 wmState = atom("WM_STATE");
    for (const WindowId child : children(root)) {
        QVector<WindowId> inside;
        if (!hasProperty(child, wmState))
            collectClients(child, 1, &inside);
        if (inside.isEmpty())
            windows.append(child);
        else
            windows += inside;
    }
    return windows;
}

QString TQX11Windows::title(WindowId window)
{
    if (!connection)
        return QString();
    QString text;
    const QByteArray netName = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), kTitleLongs);
    if (!netName.isEmpty()) {
        text = QString::fromUtf8(netName);
    } else {
        quint32 type = XCB_ATOM_NONE;
        const QByteArray name = property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleLongs, &type);
        text = type == atom("UTF8_STRING") ? QString::fromUtf8(name) : QString::fromLatin1(name);
    }
    return text.left(254);
}

bool TQX11Windows::isVisible(WindowId window)
{
    if (!connection)
        return false;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes)
        return false;
    const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (mapped)
        return true;
    // Window managers unmap the windows of other desktops but keep them in
    // the normal state; such a window is shown, only elsewhere. So is a
    // minimised one.
    const quint32 state = wmState(window);
    return state == kNormalState || state == kIconicState || isNetHidden(window);
}

bool TQX11Windows::isIconic(WindowId window)
{
    if (!connection)
        return false;
    return wmState(window) == kIconicState || isNetHidden(window);
}

quint32 TQX11Windows::wmState(WindowId window)
{
    bool found = false;
    const quint32 name = atom("WM_STATE");
    const quint32 state = cardinal(window, name, name, &found);
    return found ? state : kWithdrawnState;
}

bool TQX11Windows::isNetHidden(WindowId window)
{
    return xcb::longsProperty(connection, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 64)
        .contains(atom("_NET_WM_STATE_HIDDEN"));
}

quint32 TQX11Windows::processId(WindowId window)
{
    if (!connection)
        return 0;
    // A client on another machine puts its own host's process id here.
    const QByteArray machine = property(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64);
    if (!machine.isEmpty()
        && QString::fromLatin1(machine).compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return 0;
    bool found = false;
    const quint32 pid = cardinal(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, &found);
    return found ? pid : 0;
}

QString TQX11Windows::processExecutable(quint32 pid)
{
    if (pid == 0)
        return QString();
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

void TQX11Windows::sendClientMessage(WindowId destination, WindowId window, quint32 type, quint32 eventMask,
                                     const quint32 (&data)[5])
{
    xcb::sendClientMessage(connection, destination, window, type, eventMask, data);
}

void TQX11Windows::restore(WindowId window)
{
    if (!connection)
        return;
    xcb_map_window(connection, window);
    xcb_flush(connection);
}

void TQX11Windows::activate(WindowId window)
{
    if (!connection)
        return;
    if (windowManagerRuns()) {
        // Source 2: a pager acting for the user, which managers obey without
        // focus-stealing checks.
        const quint32 data[5] = {2, XCB_CURRENT_TIME, 0, 0, 0};
        sendClientMessage(root, window, atom("_NET_ACTIVE_WINDOW"),
                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, data);
    } else {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(connection);
}

void TQX11Windows::requestClose(WindowId window)
{
    if (!connection)
        return;
    const quint32 data[5] = {atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0, 0};
    sendClientMessage(window, window, atom("WM_PROTOCOLS"), XCB_EVENT_MASK_NO_EVENT, data);
    xcb_flush(connection);
}

void TQX11Windows::sync()
{
    if (!connection)
        return;
    xcb::roundTrip(connection);
}

} // namespace platform
