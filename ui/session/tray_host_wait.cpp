#include "ui/session/tray_host_wait.h"

#include <QThread>

#ifdef LF_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

namespace lf::ui {

namespace {

constexpr std::chrono::milliseconds kLookEvery{100};
constexpr int kCallTimeoutMs = 500;

#ifdef LF_HAVE_DBUS
bool HostRegistered(const QDBusConnection& bus) {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusMessage ask = QDBusMessage::createMethodCall(
        watcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, kCallTimeoutMs);
    // No watcher yet is no host yet: the watcher may be late as well.
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().front().value<QDBusVariant>().variant().toBool();
}
#endif

}  // namespace

bool WaitForStatusNotifierHost(std::chrono::milliseconds bound) {
#ifdef LF_HAVE_DBUS
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (HostRegistered(bus)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        // Nothing is on the screen yet and no event is owed to anyone: a plain sleep.
        QThread::msleep(static_cast<unsigned long>(kLookEvery.count()));
    }
#else
    (void)bound;
    return false;
#endif
}

}  // namespace lf::ui
