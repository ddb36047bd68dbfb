#pragma once

#include "engine/scene.h"
#include "music/applemusic/applemusicmanager.h"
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
};

// Registers the builders of the app's screens.
void RegisterScreens(engine::SceneManager& scenes, CoreServices services);

}  // namespace app
