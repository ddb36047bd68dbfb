#pragma once

#include "engine/event.h"
#include "platform/analyticsservice.h"
#include "platform/audioplayer.h"
#include "platform/deviceservices.h"
#include "platform/displaymetrics.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "shell/dialogs.h"
#include "shell/navigator.h"

#include <QPointer>

#include <functional>
#include <memory>

class AnalyticsManager;
class MusicManager;
namespace Saves {
class DailyProgressSave;
class FavouritesSave;
class PlayerSave;
class PlaylistsSave;
class RecordsSave;
}  // namespace Saves

namespace shell {

// What every screen uses from outside: the five stores, the music service in use, the dialogs and windows,
// the navigator, the analytics sender, the device's services, the audio player factory and the settings.
// The app's wiring makes one and hands it to every screen builder, which passes it to the behaviours that
// need it; nothing else reaches for a store or the shell through a global.
//
// It outlives the runtime and its screens, so a callback that comes late (after quit, or after its
// screen went) still finds it; what lived on a screen (the music service, the dialog, the load screen)
// is then gone, and asking for it does nothing.
class ScreenContext {
public:
    struct Stores {
        Saves::RecordsSave* records = nullptr;
        Saves::DailyProgressSave* dailyProgress = nullptr;
        Saves::FavouritesSave* favourites = nullptr;
        Saves::PlayerSave* player = nullptr;
        Saves::PlaylistsSave* playlists = nullptr;
    };
    // Each may be null where a test does without it.
    struct Devices {
        platform::SocialShare* share = nullptr;
        platform::UrlOpener* urls = nullptr;
        platform::Reachability* reachability = nullptr;
        platform::Probe* probe = nullptr;
        std::function<std::unique_ptr<platform::ReviewClient>()> createReviewClient;
        platform::NotificationService* notifications = nullptr;
        platform::DisplayMetrics* display = nullptr;
    };
    using AudioPlayerFactory = std::function<std::unique_ptr<platform::AudioPlayer>()>;

    // The stores must be there and outlive the context; `analytics` may be null (no events).
    ScreenContext(const Stores& stores, AnalyticsManager* analytics, Devices devices,
                  AudioPlayerFactory createAudioPlayer, platform::Settings settings = {});
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;
    ~ScreenContext();

    Saves::RecordsSave& Records() const { return *_stores.records; }
    Saves::DailyProgressSave& DailyProgress() const { return *_stores.dailyProgress; }
    Saves::FavouritesSave& Favourites() const { return *_stores.favourites; }
    Saves::PlayerSave& Player() const { return *_stores.player; }
    Saves::PlaylistsSave& Playlists() const { return *_stores.playlists; }

    // The music service in use, made with the core screen; null before it and after it went.
    MusicManager* GetMusicManager() const;
    void SetMusicManager(MusicManager* music);

    shell::Dialogs& GetDialogs() { return _dialogs; }
    shell::Navigator& GetNavigator() { return _navigator; }
    const shell::Navigator& GetNavigator() const { return _navigator; }
    const Devices& GetDevices() const { return _devices; }
    const platform::Settings& GetSettings() const { return _settings; }
    // A new player for the game screen; null when the app was given no factory.
    std::unique_ptr<platform::AudioPlayer> CreateAudioPlayer() const;

    // Raised when saved state changed under the open views; views subscribe while shown.
    engine::Event<> OnUIRefresh;
    // The daily check: both stores' day checks, always both; OnUIRefresh once when either rolled over.
    bool CheckToday();
    // Counts a game started unless today's game of the current playlist is stored already.
    void RegisterGameStart();
    // A usage event, with the player's counters.
    void SendEvent(const QString& name, platform::AnalyticsParameters parameters = {}) const;
    // The analytics opt-out; throws what the service throws (platform::ConsentCheckError when it could not
    // be made to last).
    void OptOutOfAnalytics() const;
    // False only when the device says it has no network at all.
    bool IsInternetReachable() const;
    void Share(const QString& message) const;
    // False when nothing could open it (no opener, or the system had no handler).
    bool OpenUrl(const QUrl& url) const;
    // The dialog as the music clients take it.
    std::function<void(const QString&, const QString&, std::function<void()>, bool, const QString&, int)>
    DialogShower();

private:
    Stores _stores;
    AnalyticsManager* _analytics;
    Devices _devices;
    AudioPlayerFactory _createAudioPlayer;
    platform::Settings _settings;
    QPointer<MusicManager> _music;
    shell::Dialogs _dialogs;
    shell::Navigator _navigator;
};

}  // namespace shell
