#pragma once

#include "common/musicdata.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "platform/notifications.h"
#include "platform/webrequest.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MusicManager;
namespace Saves {
class FileWriter;
class PlayerSave;
class PlaylistsSave;
}  // namespace Saves

namespace engagement {

// The channel's importance: the platform's numbers.
enum class NotificationStyle { None = 0, NoSound = 2, Default = 3, Popup = 4 };
// Lock-screen visibility.
enum class PrivacyMode { Secret = -1, Private = 0, Public = 1 };

// The channel every notification is sent on; bundled data (":/config/notifications.json").
struct GameNotificationChannel {
    QString Id;
    QString Name;
    QString Description;
    bool ShowsBadge = false;
    bool ShowLights = false;
    bool Vibrates = false;
    bool HighPriority = false;
    NotificationStyle Style = NotificationStyle::Default;
    PrivacyMode Privacy = PrivacyMode::Private;
    std::optional<std::vector<int>> VibrationPattern;

    static inline const QString RESOURCE = QStringLiteral(":/config/notifications.json");
    // Throws std::runtime_error naming what is missing or malformed.
    static GameNotificationChannel FromJson(const QByteArray& json);
    static GameNotificationChannel Bundled();
};

// What the featured-playlist view tells the scheduler.
class FeaturedPlaylistSource {
public:
    virtual QString GetNextPlaylistId() const = 0;

protected:
    ~FeaturedPlaylistSource() = default;
};

// Brings the player back with local notifications: tomorrow's featured playlist while in the app; the streak
// reminder and three return reminders when leaving it. Returning cancels everything shown or pending.
// A singleton on the core screen, for the whole run.
class NotificationManager : public engine::Singleton<NotificationManager> {
    Q_OBJECT

public:
    static inline const QString GROUP_ID = QStringLiteral("TUNEFOX");
    static inline const QString GROUP_NAME = QStringLiteral("Tunefox notifications");
    static inline const QString SMALL_ICON = QStringLiteral("icon_small");
    static inline const QString PICTURE_FILE = QStringLiteral("/image.jpg");

    struct Services {
        // Nothing is registered or sent without it.
        platform::NotificationService* notifications = nullptr;
        platform::WebTransport* transport = nullptr;
        // Where the picture is kept.
        QString dataFolder;
        // How the picture is written; empty: atomically (Saves::AtomicFileWriter).
        std::shared_ptr<Saves::FileWriter> writer;
        // The streak's reminders read the player; tomorrow's featured playlist is fetched from the music
        // service of the moment and kept in the playlist cache.
        Saves::PlayerSave* player = nullptr;
        Saves::PlaylistsSave* playlists = nullptr;
        std::function<MusicManager*()> musicManager;
    };

    NotificationManager(GameNotificationChannel channel, Services services);
    ~NotificationManager() override;

    // The featured view registers itself when it starts (`owner` is the view's object, which may go first);
    // without a view, the one registered is used. Requests tomorrow's featured playlist once per return.
    void DailyNotification(QObject* owner = nullptr,
                           const FeaturedPlaylistSource* playlistFeatured = nullptr);
    void ScheduleDailyNotification(const QString& playlistId, const MusicData::PlaylistPtr& playlist);
    void StreakNotification();
    void ReturnNotification();
    // Both return the platform's id of what was handed over; none when it was dropped.
    std::optional<int> SendNotification(platform::Notification notification);
    void SendBigPictureNotification(platform::Notification notification, const QString& url);

    bool DailyScheduled() const { return _dailyScheduled; }

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine<> LogPermission();
    engine::Routine<> DownloadAndSend(platform::Notification notification, QString url);
    void StopDaily();
    void Cancel(std::vector<int>& reminders);

    GameNotificationChannel _channel;
    Services _services;
    QPointer<QObject> _playlistFeaturedOwner;
    const FeaturedPlaylistSource* _playlistFeatured = nullptr;
    bool _dailyScheduled = false;
    // The featured playlist's request and its picture's download, stopped by a return.
    std::vector<engine::RoutineHandle> _daily;
    // The platform's ids of the reminders set when the app was last left.
    std::vector<int> _streakReminder;
    std::vector<int> _returnReminders;
};

}  // namespace engagement
