/*
 * Holds notifications in memory until their fire time, then sends them to the notification server
 * on the session bus. SendNotification queues an entry and arms one single-shot timer for the
 * earliest; when it fires, DeliverDue takes out what is due, passes it to Show in order of fire
 * time and arms the timer again. Show makes an asynchronous Notify call, and the id in its reply
 * is what CancelAllDisplayed closes later. RequestPermission asks the server for its capabilities,
 * which settles both the permission status and whether bodies are escaped.
 */
#include "platform/notifications_dbus.h"

#include "engine/clock.h"
#include "engine/errorboundary.h"
#include "engine/log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The protocol's "image-data" hint: raw pixels, (iiibiiay).
struct ImageData {
    int width = 0;
    int height = 0;
    // Bytes from the start of one row to the next, padding included.
    int rowstride = 0;
    // These three defaults describe four 8-bit channels with alpha, the format Show converts to,
    // so Show fills in just the other fields.
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// The order of the fields is the wire format. Swapping two of the same type, such as width and
// height, would keep the signature and still send a wrong picture.
QDBusArgument& operator<<(QDBusArgument& argument, const ImageData& image) {
    argument.beginStructure();
    argument << image.width << image.height << image.rowstride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

// Has to mirror the writer field by field; registering the type with D-Bus needs both operators,
// though here images are just sent.
const QDBusArgument& operator>>(const QDBusArgument& argument, ImageData& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowstride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    argument.endStructure();
    return argument;
}

}  // namespace

// The macro specialises a Qt template, so it stands outside every namespace.
Q_DECLARE_METATYPE(ImageData)

namespace platform {

namespace {

const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");

class DBusNotificationService final : public NotificationService {
public:
    explicit DBusNotificationService(DBusNotificationOptions options) : _options(std::move(options)) {
        // Has to come before the first picture is sent: D-Bus cannot marshal a custom type inside
        // a hint until it is registered.
        qDBusRegisterMetaType<ImageData>();
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, &_context,
                         [this] { engine::Guard("notification timer", nullptr, [this] { DeliverDue(); }); });
    }

    void RegisterChannelGroup(const NotificationChannelGroup& group) override { _groups[group.id] = group; }
    // A second channel with the same id replaces the first. Show looks the channel up at delivery,
    // so a change also reaches notifications already queued.
    void RegisterChannel(const NotificationChannel& channel) override { _channels[channel.id] = channel; }

    // A desktop asks no permission: notifications are allowed when a server answers on the bus.
    void RequestPermission() override {
        // The first call asks; later ones leave the status as it is, whatever the answer was.
        if (_permission != NotificationPermission::NotRequested) return;
        _permission = NotificationPermission::RequestPending;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            _permission = NotificationPermission::NotificationsBlocked;
            return;
        }
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(Call(QStringLiteral("GetCapabilities"))), &_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &_context,
                         [this](QDBusPendingCallWatcher* call) {
                             call->deleteLater();
                             const QDBusPendingReply<QStringList> reply = *call;
                             if (reply.isError()) {
                                 _permission = NotificationPermission::NotificationsBlocked;
                                 return;
                             }
                             // Show escapes the body for such a server, which would read "<" as
                             // the start of a tag; one without markup would show "&lt;" as typed.
                             _bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                             _permission = NotificationPermission::Allowed;
                         });
    }

    NotificationPermission PermissionStatus() const override { return _permission; }

    int SendNotification(const Notification& notification, const QString& channelId) override {
        // Counts from 1 and is the app's own number, unrelated to the server's ids in _shown.
        const int id = ++_lastId;
        _pending.push_back({id, notification, channelId});
        Reschedule();
        return id;
    }

    void CancelScheduled(int id) override {
        std::erase_if(_pending, [id](const Pending& pending) { return pending.id == id; });
        Reschedule();
    }

    void CancelAllDisplayed() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The list is emptied as it is taken, so a second call does not close the same ids again.
        for (const uint id : std::exchange(_shown, {})) {
            QDBusMessage close = Call(QStringLiteral("CloseNotification"));
            close << id;
            bus.asyncCall(close);
        }
    }

    void CancelAllScheduled() override {
        _pending.clear();
        Reschedule();
    }

private:
    struct Pending {
        int id;
        Notification notification;
        QString channelId;
    };

    QDBusMessage Call(const QString& method) const {
        return QDBusMessage::createMethodCall(_options.service, PATH, INTERFACE, method);
    }

    // Arms the timer for the earliest fire time, and has to run after each change to _pending.
    // With the default limit, entries due in 5 s and 10 min give a wait of 5000 ms; with the later
    // one alone it is 60000 ms, after which DeliverDue finds nothing due and calls this again.
    void Reschedule() {
        if (_pending.empty()) {
            _timer.stop();
            return;
        }
        const QDateTime now = engine::Clock::Now();
        qint64 wait = std::numeric_limits<qint64>::max();
        for (const Pending& pending : _pending)
            wait = std::min(wait, now.msecsTo(pending.notification.fireTime));
        // A time already past gives a negative wait, raised to 0, so the entry is shown from the
        // event loop and not inside SendNotification. The upper bound also brings the number into
        // the range of an int before the cast.
        _timer.start(static_cast<int>(std::clamp<qint64>(wait, 0, _options.maxWaitMs)));
    }

    void DeliverDue() {
        const QDateTime now = engine::Clock::Now();
        std::vector<Pending> due;
        // Due entries leave _pending before any is shown, so whatever Show decides, an entry gets
        // one attempt.
        std::erase_if(_pending, [&](Pending& pending) {
            if (pending.notification.fireTime > now) return false;
            due.push_back(std::move(pending));
            return true;
        });
        // Entries with the same fire time keep the order in which they were sent.
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
            return a.notification.fireTime < b.notification.fireTime;
        });
        for (const Pending& pending : due) Show(pending);
        // The timer is single-shot, so entries still waiting need it armed again.
        Reschedule();
    }

    bool InForeground() const {
        // A given callback decides alone. Without one, an app that has no QGuiApplication counts
        // as not in front.
        if (_options.inForeground) return _options.inForeground();
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    }

    void Show(const Pending& pending) {
        const Notification& notification = pending.notification;
        const auto channel = _channels.constFind(pending.channelId);
        // A channel turned off shows nothing, as on a phone.
        if (channel != _channels.cend() && channel->importance == NotificationImportance::None) return;
        // The notification is dropped, not postponed, as it has already left _pending.
        if (!notification.showInForeground && InForeground()) return;

        QVariantMap hints;
        // An unknown channel id is not an error: the notification goes out with normal urgency and
        // sound.
        const bool quiet = channel != _channels.cend() && channel->importance == NotificationImportance::Low;
        // The protocol wants a byte here; a plain int would travel as another D-Bus type.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(quiet ? 0 : 1)));
        if (quiet) hints.insert(QStringLiteral("suppress-sound"), true);
        if (!_options.desktopEntry.isEmpty())
            hints.insert(QStringLiteral("desktop-entry"), _options.desktopEntry);
        if (!notification.bigPicture.isEmpty()) {
            QImage picture(notification.bigPicture);
            if (picture.isNull()) {
                engine::Log::Warning(QStringLiteral("The notification's picture could not be read"),
                                     lcPlatform());
            } else {
                const int side = _options.maxPictureSide;
                // Larger pictures shrink to fit and keep their shape: with the default side of
                // 512, 1024 x 768 becomes 512 x 384. Smaller ones are not enlarged.
                if (picture.width() > side || picture.height() > side)
                    picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                picture = picture.convertToFormat(QImage::Format_RGBA8888);
                ImageData image;
                image.width = picture.width();
                image.height = picture.height();
                image.rowstride = static_cast<int>(picture.bytesPerLine());
                // The size counts whole rows with their padding, in step with rowstride: 512 x 384
                // gives rows of 2048 bytes and 786432 bytes in all. The byte array holds its own
                // copy of the pixels.
                image.data = QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                        static_cast<qsizetype>(picture.sizeInBytes()));
                hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
            }
        }

        QDBusMessage notify = Call(QStringLiteral("Notify"));
        // The order is that of the protocol's Notify call. The 0 replaces no earlier notification,
        // the empty list offers no actions, and -1 leaves the display time to the server.
        notify << _options.appName << uint{0} << _options.appIcon << notification.title
               << (_bodyMarkup ? notification.text.toHtmlEscaped() : notification.text) << QStringList()
               << hints << -1;
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(notify), &_context);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, &_context, [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    engine::Log::Warning(
                        QStringLiteral("No notification server took a notification: ") + reply.error().name(),
                        lcPlatform());
                    return;
                }
                // Known only once the server has answered; CloseNotification needs this id.
                _shown.append(reply.value());
            });
    }

    DBusNotificationOptions _options;
    // Owns the connections and the calls in flight: none answers after the service went.
    QObject _context;
    QTimer _timer;
    QHash<QString, NotificationChannelGroup> _groups;
    QHash<QString, NotificationChannel> _channels;
    NotificationPermission _permission = NotificationPermission::NotRequested;
    bool _bodyMarkup = false;
    int _lastId = 0;
    std::vector<Pending> _pending;
    QList<uint> _shown;
};

}  // namespace

std::unique_ptr<NotificationService> CreateDBusNotificationService(DBusNotificationOptions options) {
    return std::make_unique<DBusNotificationService>(std::move(options));
}

std::unique_ptr<NotificationService> CreateNotificationService() {
    return CreateDBusNotificationService();
}

}  // namespace platform
