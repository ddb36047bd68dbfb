/*
 * Holds the services that the screens share and guards the optional ones. The stores are asserted
 * once and then dereferenced directly, while analytics, the audio factory and the device services
 * used here are tested at each call. CheckToday is where day changes meet: the dialogs get it as a
 * callback, the navigator calls it when loading ends, and it tells the views through OnUIRefresh.
 */
#include "shell/screencontext.h"

#include "engagement/analyticsmanager.h"
#include "engine/log.h"
#include "music/musicmanager.h"
#include "saves/dailyprogresssave.h"
#include "saves/playersave.h"

#include <utility>

namespace shell {

// Members are built in declaration order, so the stores exist before _dialogs and _navigator
// receive this.
ScreenContext::ScreenContext(const Stores& stores, AnalyticsManager* analytics, Devices devices,
                             AudioPlayerFactory createAudioPlayer, platform::Settings settings)
    : _stores(stores),
      _analytics(analytics),
      _devices(std::move(devices)),
      _createAudioPlayer(std::move(createAudioPlayer)),
      _settings(std::move(settings)),
      _dialogs([this] { CheckToday(); }),
      _navigator(*this) {
    Q_ASSERT(_stores.records && _stores.dailyProgress && _stores.favourites && _stores.player &&
             _stores.playlists);
}

ScreenContext::~ScreenContext() = default;

MusicManager* ScreenContext::GetMusicManager() const {
    return _music.data();
}

void ScreenContext::SetMusicManager(MusicManager* music) {
    _music = music;
}

std::unique_ptr<platform::AudioPlayer> ScreenContext::CreateAudioPlayer() const {
    return _createAudioPlayer ? _createAudioPlayer() : nullptr;
}

bool ScreenContext::CheckToday() {
    // Both results are taken before they are combined: writing the calls on either side of ||
    // would skip the player's check whenever the first returned true.
    const bool progressRolled = _stores.dailyProgress->CheckToday();
    const bool playerRolled = _stores.player->CheckToday();
    if (progressRolled || playerRolled) OnUIRefresh.Raise();
    return progressRolled || playerRolled;
}

void ScreenContext::RegisterGameStart() {
    if (!_stores.dailyProgress->CheckStarted(_navigator.PlaylistId())) _stores.player->UpdateGamesStarted();
}

void ScreenContext::SendEvent(const QString& name, platform::AnalyticsParameters parameters) const {
    if (_analytics) _analytics->SendEvent(name, std::move(parameters));
}

void ScreenContext::OptOutOfAnalytics() const {
    if (_analytics) _analytics->OptOut();
}

bool ScreenContext::IsInternetReachable() const {
    // Without a reachability service the answer is yes.
    return !_devices.reachability || _devices.reachability->IsInternetReachable();
}

void ScreenContext::Share(const QString& message) const {
    if (_devices.share) _devices.share->Share(message);
}

bool ScreenContext::OpenUrl(const QUrl& url) const {
    return _devices.urls && _devices.urls->Open(url);
}

std::function<void(const QString&, const QString&, std::function<void()>, bool, const QString&, int)>
ScreenContext::DialogShower() {
    // The lambda captures this, so the returned function must not be called after the context is
    // gone.
    return [this](const QString& title, const QString& body, std::function<void()> action, bool closeButton,
                  const QString& confirm, int priority) {
        _dialogs.ShowModalWindow(title, body, std::move(action), closeButton, confirm, priority);
    };
}

}  // namespace shell
