#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

// How much a channel's notifications may interrupt (the numbers are the platform's importance levels).
enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };
// What a channel's notifications show on a locked screen.
enum class LockScreenVisibility { Secret = -1, Private = 0, Public = 1 };

struct NotificationChannelGroup {
    QString id;
    QString name;
    QString description;
};

struct NotificationChannel {
    QString id;
    QString name;
    QString description;
    QString group;
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    // Milliseconds; none for the platform's own pattern.
    std::optional<std::vector<qint64>> vibrationPattern;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;

    friend bool operator==(const NotificationChannel&, const NotificationChannel&) = default;
};

enum class NotificationPermission {
    NotRequested,
    Allowed,
    Denied,
    DeniedDontAskAgain,
    RequestPending,
    NotificationsBlocked,
};

// "NotRequested", "Allowed", "Denied", "DeniedDontAskAgain", "RequestPending", "NotificationsBlocked".
QString NotificationPermissionName(NotificationPermission permission);

struct Notification {
    QString title;
    QString text;
    // The name of an image of the app's own.
    QString smallIcon;
    // Local date and time.
    QDateTime fireTime;
    bool showInForeground = true;
    // The full path of a picture file shown large; empty for a plain notification.
    QString bigPicture;

    friend bool operator==(const Notification&, const Notification&) = default;
};

// The system's local notifications. Main thread only.
class NotificationService {
public:
    virtual ~NotificationService() = default;

    virtual void RegisterChannelGroup(const NotificationChannelGroup& group) = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Asks for the permission once; the status says RequestPending until the answer is known.
    virtual void RequestPermission() = 0;
    virtual NotificationPermission PermissionStatus() const = 0;
    // Shows `notification` on the channel at its fire time; returns its id for CancelScheduled.
    virtual int SendNotification(const Notification& notification, const QString& channelId) = 0;
    // Drops one that has not been shown yet; nothing when it has, or when the id is unknown.
    virtual void CancelScheduled(int id) = 0;
    // Removes the shown ones from the system's list.
    virtual void CancelAllDisplayed() = 0;
    virtual void CancelAllScheduled() = 0;
};

// The service of the platform the app was built for. On the desktop, notifications go to the session's
// notification server while the app runs: a pending one is held in the app, and one whose time comes
// while the app is closed never fires.
std::unique_ptr<NotificationService> CreateNotificationService();

}  // namespace platform
