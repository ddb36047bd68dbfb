#pragma once

#include "app/homeconfig.h"
#include "engine/scene.h"
#include "game/gameconfig.h"
#include "music/applemusic/applemusicmanager.h"
#include "music/spotify/spotifymanager.h"
#include "platform/audioplayer.h"
#include "platform/webrequest.h"
#include "shell/gamemanager.h"

namespace app {

inline constexpr auto CORE_SCENE = "Core";

// What the core screen's builder hands to the shell and the music service it makes.
struct CoreServices {
    // Everything but the music service, which the builder makes.
    shell::GameManager::Services shell;
    platform::WebTransport* transport = nullptr;
    AppleMusic::AppleMusicManager::Config catalogue;
    // The second service's client lives on the core screen too; nothing in the app asks it yet.
    Spotify::SpotifyManager::Config secondService;
    // The game screen's player, made each time the screen is built.
    std::function<std::unique_ptr<platform::AudioPlayer>()> createAudioPlayer;
    game::GameConfig game;
    HomeConfig home;
    // The remote curated list.
    QUrl playlistListUrl;
};

// Registers the builders of the app's screens.
void RegisterScreens(engine::SceneManager& scenes, CoreServices services);

}  // namespace app
