#pragma once

#include "platform/notifications.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The desktop's notifications: the freedesktop notification protocol on the session bus.
struct DBusNotificationOptions {
    // The bus name of the notification server.
    QString service = QStringLiteral("org.freedesktop.Notifications");
    QString appName = QStringLiteral("Tunefox");
    // The installed icon and desktop entry.
    QString appIcon = QStringLiteral("app.tunefox.Tunefox");
    QString desktopEntry = QStringLiteral("app.tunefox.Tunefox");
    // The longest sleep between looks at the clock: a timer counts monotonic time, so a suspend or a
    // change of the wall clock is only noticed at the next look.
    int maxWaitMs = 60 * 1000;
    // Whether the app is in front; empty: the application's state says.
    std::function<bool()> inForeground;
    // Pictures are sent at most this wide and high.
    int maxPictureSide = 512;
};

// A pending notification fires at the first look at the clock (engine::Clock) at or after its time.
std::unique_ptr<NotificationService> CreateDBusNotificationService(DBusNotificationOptions options = {});

}  // namespace platform
