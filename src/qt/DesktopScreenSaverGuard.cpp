/*
 * Holds off the desktop screen saver with the freedesktop ScreenSaver Inhibit call over the
 * session bus, and lifts it with UnInhibit. Engage and Release only set the atomic engaged_ flag
 * and queue the bus work on the object's thread. EngageNow and ReleaseNow read that flag again
 * when they run, so the last request wins whatever order the calls and replies arrive in. Built
 * without ONDRIX_HAVE_DBUS, the guard only tracks the flag.
 */
#include "qt/DesktopScreenSaverGuard.h"

#ifdef ONDRIX_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace ondrix {

namespace {
#ifdef ONDRIX_HAVE_DBUS
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
#endif
}  // namespace

DesktopScreenSaverGuard::DesktopScreenSaverGuard(QObject* parent) : QObject(parent) {}

DesktopScreenSaverGuard::~DesktopScreenSaverGuard() {
    // engaged_ is cleared first, because ReleaseNow does nothing while it is set. The call is made
    // directly here, since a queued call would run after the object is gone.
    engaged_ = false;
    ReleaseNow();
}

void DesktopScreenSaverGuard::Engage() {
    // The flag is set before the call is queued. A Release that comes before the queued call runs
    // clears it, and EngageNow then returns without calling the bus.
    engaged_ = true;
    QMetaObject::invokeMethod(
        this, [this] { EngageNow(); }, Qt::QueuedConnection);
}

void DesktopScreenSaverGuard::Release() {
    engaged_ = false;
    QMetaObject::invokeMethod(
        this, [this] { ReleaseNow(); }, Qt::QueuedConnection);
}

void DesktopScreenSaverGuard::EngageNow() {
#ifdef ONDRIX_HAVE_DBUS
    // Returns if a cookie is already held or the guard was released meanwhile, so there is never
    // more than one inhibit.
    if (haveCookie_ || !engaged_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;  // no desktop session: nothing to hold off
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QString("Ondrix") << QString("Acquisition running");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        // A failed Inhibit leaves no cookie, and the screen saver stays free to start.
        if (reply.isError()) return;
        cookie_ = reply.value();
        haveCookie_ = true;
        // Stopped before the answer came.
        if (!engaged_) ReleaseNow();
    });
#endif
}

void DesktopScreenSaverGuard::ReleaseNow() {
#ifdef ONDRIX_HAVE_DBUS
    // Returns if there is no cookie, or if Engage came again before this queued release ran.
    if (!haveCookie_ || engaged_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The cookie is dropped even if the bus has gone, so a later Engage asks for a new one.
    haveCookie_ = false;
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
    call << cookie_;
    bus.asyncCall(call);
#endif
}

}  // namespace ondrix
