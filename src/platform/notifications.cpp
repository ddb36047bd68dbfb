/*
 * Spells each permission state as the fixed text of its enumerator, one literal for each case.
 */
#include "platform/notifications.h"

namespace platform {

QString NotificationPermissionName(NotificationPermission permission) {
    switch (permission) {
        case NotificationPermission::NotRequested:
            return QStringLiteral("NotRequested");
        case NotificationPermission::Allowed:
            return QStringLiteral("Allowed");
        case NotificationPermission::Denied:
            return QStringLiteral("Denied");
        case NotificationPermission::DeniedDontAskAgain:
            return QStringLiteral("DeniedDontAskAgain");
        case NotificationPermission::RequestPending:
            return QStringLiteral("RequestPending");
        case NotificationPermission::NotificationsBlocked:
            return QStringLiteral("NotificationsBlocked");
    }
    // Reached with a number that is no enumerator. The switch has no default, so a compiler can
    // warn when a new state is left out.
    return QStringLiteral("Unknown");
}

}  // namespace platform
