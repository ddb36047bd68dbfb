/*
 * Schedules local notifications around the app gaining and losing focus. Start registers the
 * channel built from bundled JSON. Losing focus sets the streak and return reminders; gaining it
 * clears what is shown or pending and asks for tomorrow's featured playlist. That request runs as
 * a routine whose callback caches the playlist, then starts a second routine that downloads its
 * picture and sends the notification. `_daily` holds the handles of both routines, so a later
 * return can stop either stage.
 */
#include "engagement/notificationmanager.h"

#include "common/bundleddata.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "music/musicmanager.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/savehelper.h"

#include <algorithm>
#include <utility>

namespace engagement {
namespace {

// A local date and time counted in calendar days, not in 24-hour steps: on 31 January, At(1, 13)
// is 1 February at 13:00, whatever the hour now.
QDateTime At(int daysAfterToday, int hour) {
    return QDateTime(engine::Clock::Today().addDays(daysAfterToday), QTime(hour, 0));
}

// Plain UTF-16 pointers keep the table constexpr; ReturnNotification makes the QStrings when it
// sends.
struct ReturnReminder {
    int daysAfterToday;
    const char16_t* title;
    const char16_t* text;
};

// Days count from the day the app is left. Each leave replaces the whole set, so the 3-day
// reminder fires only after three days without a return.
constexpr ReturnReminder RETURN_REMINDERS[] = {
    {3, u"We miss you 💔", u"We feel like a one-man band without you. Come jam with us again!"},
    {7, u"Oh no, your brain has a fever!!!",
     u"It's got the music trivia bug! The only cure is to play Tunefox today!"},
    {14, u"It's not you, it's me",
     u"Are you and your headphones having a lovers' quarrel? Come on back and make sweet music trivia "
     u"together!"},
};

constexpr int RETURN_HOUR = 16;
constexpr int STREAK_HOUR = 21;
constexpr int FEATURED_HOUR = 13;

}  // namespace

// Both enum numbers are checked before their casts, because Start passes them on to the platform's
// enums by value.
GameNotificationChannel GameNotificationChannel::FromJson(const QByteArray& json) {
    const BundledData data("Notification channel", json);
    GameNotificationChannel channel;
    channel.Id = data.Text("Id");
    channel.Name = data.Text("Name");
    channel.Description = data.Text("Description");
    channel.ShowsBadge = data.Flag("ShowsBadge");
    channel.ShowLights = data.Flag("ShowLights");
    channel.Vibrates = data.Flag("Vibrates");
    channel.HighPriority = data.Flag("HighPriority");
    const int style = data.Integer("Style");
    // The gap is deliberate: NotificationStyle has no member with the value 1, so a plain 0 to 4
    // range check would let an unnamed value through.
    if (style != 0 && style != 2 && style != 3 && style != 4)
        throw std::runtime_error("Notification channel: \"Style\" is not 0, 2, 3 or 4");
    channel.Style = static_cast<NotificationStyle>(style);
    const int privacy = data.Integer("Privacy");
    if (privacy < -1 || privacy > 1)
        throw std::runtime_error("Notification channel: \"Privacy\" is not -1, 0 or 1");
    channel.Privacy = static_cast<PrivacyMode>(privacy);
    // The one optional key: when absent, the pattern stays nullopt and Start registers the channel
    // without one.
    if (data.Has("VibrationPattern")) {
        const QList<int> pattern = data.Integers("VibrationPattern");
        channel.VibrationPattern = std::vector<int>(pattern.begin(), pattern.end());
    }
    return channel;
}

GameNotificationChannel GameNotificationChannel::Bundled() {
    QFile file(RESOURCE);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Notification channel: the bundled file cannot be read");
    return FromJson(file.readAll());
}

// The player and playlist stores are required, since they are used without a null check. The
// notification service, transport and music manager may be missing; each is tested where it is
// needed.
NotificationManager::NotificationManager(GameNotificationChannel channel, Services services)
    : _channel(std::move(channel)), _services(std::move(services)) {
    Q_ASSERT(_services.player && _services.playlists);
    if (!_services.writer) _services.writer = std::make_shared<Saves::AtomicFileWriter>();
}

NotificationManager::~NotificationManager() = default;

void NotificationManager::Start() {
    platform::NotificationService* service = _services.notifications;
    if (!service) return;
    // Widens the pattern to the 64-bit numbers the platform channel takes. An empty pattern counts
    // as none.
    std::optional<std::vector<qint64>> pattern;
    if (_channel.VibrationPattern && !_channel.VibrationPattern->empty())
        pattern.emplace(_channel.VibrationPattern->begin(), _channel.VibrationPattern->end());
    // The group goes first because the channel refers to it by GROUP_ID.
    service->RegisterChannelGroup({GROUP_ID, GROUP_NAME, QString()});
    platform::NotificationChannel channel;
    channel.id = _channel.Id;
    channel.name = _channel.Name;
    channel.description = _channel.Description;
    channel.group = GROUP_ID;
    channel.importance = static_cast<platform::NotificationImportance>(_channel.Style);
    channel.canBypassDnd = _channel.HighPriority;
    channel.canShowBadge = _channel.ShowsBadge;
    channel.enableLights = _channel.ShowLights;
    channel.enableVibration = _channel.Vibrates;
    channel.vibrationPattern = std::move(pattern);
    channel.lockScreenVisibility = static_cast<platform::LockScreenVisibility>(_channel.Privacy);
    service->RegisterChannel(channel);
    service->RequestPermission();
    StartRoutine(LogPermission());
}

// Polls once per frame until the request is answered, then logs the result. Start calls it after
// its own null check, so the service can be dereferenced here.
engine::Routine<> NotificationManager::LogPermission() {
    platform::NotificationService& service = *_services.notifications;
    while (service.PermissionStatus() == platform::NotificationPermission::RequestPending)
        co_await engine::NextFrame();
    engine::Log::Info(QStringLiteral("Notification Permission Status: ") +
                          platform::NotificationPermissionName(service.PermissionStatus()),
                      lcEngagement());
}

void NotificationManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        StreakNotification();
        ReturnNotification();
        return;
    }
    if (platform::NotificationService* service = _services.notifications) {
        service->CancelAllDisplayed();
        service->CancelAllScheduled();
    }
    // The ids were just cancelled in bulk; keeping them would make the next leave cancel reminders
    // that no longer exist.
    _streakReminder.clear();
    _returnReminders.clear();
    // A request or download from before would send a featured notification beside the new one.
    StopDaily();
    // Must come before the call below, which returns at once while the flag is set.
    _dailyScheduled = false;
    DailyNotification();
}

void NotificationManager::StopDaily() {
    // The member is emptied before the loop, so the handles being stopped are walked in a separate
    // list.
    for (const engine::RoutineHandle& handle : std::exchange(_daily, {})) StopRoutine(handle);
}

// With arguments it registers the view and then requests; without them it reuses the registered
// one. The QPointer turns null when the view's object is destroyed, which keeps the raw source
// pointer from being used after that.
void NotificationManager::DailyNotification(QObject* owner, const FeaturedPlaylistSource* playlistFeatured) {
    if (owner && playlistFeatured) {
        _playlistFeaturedOwner = owner;
        _playlistFeatured = playlistFeatured;
    }
    if (!_playlistFeaturedOwner || _dailyScheduled) return;
    MusicManager* music = _services.musicManager ? _services.musicManager() : nullptr;
    // Without featured ids there is no tomorrow's playlist to ask for.
    const QString nextId = _playlistFeatured->GetNextPlaylistId();
    if (!music || nextId.isEmpty()) return;
    // Drops handles of finished routines so the list does not grow.
    std::erase_if(_daily, [](const engine::RoutineHandle& handle) { return !handle.IsRunning(); });
    _daily.push_back(StartRoutine(music->GetPlaylist(
        nextId,
        [this](const QString& id, MusicData::PlaylistPtr playlist) {
            ScheduleDailyNotification(id, playlist);
        },
        false)));
    // Marks that a request was started, not that a notification was sent. The early returns above
    // leave it false, so a later call can still try.
    _dailyScheduled = true;
}

void NotificationManager::ScheduleDailyNotification(const QString& playlistId,
                                                    const MusicData::PlaylistPtr& playlist) {
    // A null playlist ends here, with nothing cached or sent.
    if (!playlist) return;
    _services.playlists->Update(playlistId, playlist);
    platform::Notification notification;
    notification.title = QStringLiteral("Play ") + playlist->name + QStringLiteral(" for free!");
    notification.text = playlist->description;
    notification.fireTime = At(1, FEATURED_HOUR);
    SendBigPictureNotification(std::move(notification), playlist->image);
}

void NotificationManager::StreakNotification() {
    // Leaving again without a return in between (the window left twice, or a win or a new day since): this
    // reminder replaces the earlier one.
    Cancel(_streakReminder);
    const Saves::PlayerData& player = _services.player->Get();
    // Tested after the cancel, so a streak that has ended also loses its old reminder.
    if (player.StreakCurrent < 1) return;
    platform::Notification notification;
    notification.title = QStringLiteral("Don't lose your streak!");
    notification.text =
        QStringLiteral("Be sure to play today to keep your %1 day streak going!").arg(player.StreakCurrent);
    // With a streak of 5 already extended today, the reminder is for tomorrow at 21:00; otherwise
    // for today at 21:00. Leaving at 22:00 in the second case sends nothing, as SendNotification
    // drops a time that has passed.
    const bool wonToday = player.StreakPreviousDay.Date() == engine::Clock::Today();
    notification.fireTime = At(wonToday ? 1 : 0, STREAK_HOUR);
    if (const std::optional<int> id = SendNotification(std::move(notification))) _streakReminder = {*id};
}

void NotificationManager::ReturnNotification() {
    Cancel(_returnReminders);
    for (const ReturnReminder& reminder : RETURN_REMINDERS) {
        platform::Notification notification;
        notification.title = QString::fromUtf16(reminder.title);
        notification.text = QString::fromUtf16(reminder.text);
        notification.fireTime = At(reminder.daysAfterToday, RETURN_HOUR);
        if (const std::optional<int> id = SendNotification(std::move(notification)))
            _returnReminders.push_back(*id);
    }
}

// The list is emptied even without a service, so an id is cancelled at most once.
void NotificationManager::Cancel(std::vector<int>& reminders) {
    platform::NotificationService* service = _services.notifications;
    for (const int id : std::exchange(reminders, {}))
        if (service) service->CancelScheduled(id);
}

std::optional<int> NotificationManager::SendNotification(platform::Notification notification) {
    if (notification.fireTime <= engine::Clock::Now()) return std::nullopt;
    if (!_services.notifications) return std::nullopt;
    notification.smallIcon = SMALL_ICON;
    notification.showInForeground = false;
    return _services.notifications->SendNotification(notification, _channel.Id);
}

void NotificationManager::SendBigPictureNotification(platform::Notification notification,
                                                     const QString& url) {
    // Checked before the routine starts, so no picture is downloaded for a time already past.
    if (notification.fireTime <= engine::Clock::Now()) return;
    notification.smallIcon = SMALL_ICON;
    notification.showInForeground = false;
    std::erase_if(_daily, [](const engine::RoutineHandle& handle) { return !handle.IsRunning(); });
    _daily.push_back(StartRoutine(DownloadAndSend(std::move(notification), url)));
}

// Parameters are taken by value: the coroutine outlives the call that starts it, and references
// could dangle across the co_await.
engine::Routine<> NotificationManager::DownloadAndSend(platform::Notification notification, QString url) {
    if (!_services.transport) co_return;
    platform::WebRequest request;
    request.url = QUrl(url);
    auto fetch = platform::Fetch(*_services.transport, std::move(request));
    const platform::WebResponse response = co_await std::move(fetch);
    if (!response.Succeeded()) {
        engine::Log::Error(platform::WithoutAddressSecrets(response.error, QUrl(url)), lcEngagement());
        co_return;
    }
    // One fixed file: a picture written in place could be torn under a notification that points at it.
    const QString path = _services.dataFolder + PICTURE_FILE;
    // The picture must be in place before the notification names its path. If the write fails, the
    // notification is dropped.
    try {
        _services.writer->Write(path, response.body);
    } catch (const Saves::SaveError& error) {
        engine::Log::Error(QString::fromUtf8(error.what()), lcEngagement());
        co_return;
    }
    notification.bigPicture = path;
    // The id is not kept, so leaving the app does not cancel this one; the next return does,
    // through CancelAllScheduled.
    if (_services.notifications) _services.notifications->SendNotification(notification, _channel.Id);
}

}  // namespace engagement
