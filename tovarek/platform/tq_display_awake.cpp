#include "platform/tq_display_awake.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>

namespace platform {

namespace {

// A connection of our own rather than the shared session bus object: it can
// be opened again after a failure (a bus started later, or one whose address
// changed) and closed once nothing is held.
const QString kConnectionName = QStringLiteral("tovarek-display-awake");
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");

// Inhibit is asked from the GUI thread when playback starts; a screen saver
// that does not answer must not freeze the window for the default 25 s.
constexpr int kCallTimeoutMs = 500;

struct Inhibition {
    bool held = false;
    uint cookie = 0;
    QString path; // the object that gave the cookie takes it back
};

Inhibition &inhibition()
{
    static Inhibition state;
    return state;
}

bool isMissingObject(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
}

QDBusConnection openSessionBus()
{
    // Read at every attempt: libdbus keeps the address of its first session
    // lookup for the life of the process, so a bus named after that (the
    // variable set later) would never be found.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kConnectionName);
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
}

void inhibit(Inhibition &state)
{
    QDBusConnection bus = openSessionBus();
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(kConnectionName);
        return;
    }
    // Most services serve the standard path; some older desktops only the
    // short one.
    const QString paths[] = {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")};
    for (const QString &path : paths) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kService, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("Playing a recording");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        const QDBusReply<uint> cookie(reply);
        if (cookie.isValid()) {
            state.held = true;
            state.cookie = cookie.value();
            state.path = path;
            return;
        }
        // Only "no such object here" makes the other path worth a try; no
        // service, no answer or a refusal end the attempt.
        if (!isMissingObject(reply))
            break;
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
}

void release(Inhibition &state)
{
    QDBusConnection bus(kConnectionName);
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, state.path, kService, QStringLiteral("UnInhibit"));
        call << state.cookie;
        // Waited for, so the request is on its way before the connection
        // closes; the answer itself does not matter.
        bus.call(call, QDBus::Block, kCallTimeoutMs);
    }
    state = Inhibition();
    QDBusConnection::disconnectFromBus(kConnectionName);
}

} // namespace

void keepDisplayAwake(bool awake)
{
    // QtDBus needs the application object for its event dispatch.
    if (!QCoreApplication::instance())
        return;
    Inhibition &state = inhibition();
    if (awake && !state.held)
        inhibit(state);
    else if (!awake && state.held)
        release(state);
}

} // namespace platform
