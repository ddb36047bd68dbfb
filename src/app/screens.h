#pragma once

#include "app/homeconfig.h"
#include "colour/themes.h"
#include "engagement/notificationmanager.h"
#include "engine/scene.h"
#include "game/gameconfig.h"
#include "music/applemusic/applemusicmanager.h"
#include "music/spotify/spotifymanager.h"
#include "platform/audioplayer.h"
#include "platform/webrequest.h"
#include "shell/dialogs.h"
#include "shell/screencontext.h"

#include <vector>

namespace app {

inline constexpr auto CORE_SCENE = "Core";

// What the screens' builders are given: the context every screen shares, and each screen's configuration.
struct CoreServices {
    // Outlives the runtime; the core screen's builder sets its music service and binds its dialogs,
    // windows and navigator.
    shell::ScreenContext* context = nullptr;
    platform::WebTransport* transport = nullptr;
    AppleMusic::AppleMusicManager::Config catalogue;
    // The second service's client lives on the core screen too; nothing in the app asks it yet.
    Spotify::SpotifyManager::Config secondService;
    game::GameConfig game;
    HomeConfig home;
    // The themed colours every screen is drawn in.
    colour::ThemeColours themes = colour::ThemeColours::Bundled();
    // The remote curated list.
    QUrl playlistListUrl;
    engagement::GameNotificationChannel notificationChannel;
    // The data folder, for the notification's picture, and how that is written (empty: atomically).
    QString dataFolder;
    std::shared_ptr<Saves::FileWriter> pictureWriter;
};

// Registers the builders of the app's screens.
void RegisterScreens(engine::SceneManager& scenes, CoreServices services);

// One of the shell's windows: how it is framed, and what builds its contents (may be empty) on the window's
// element, returning the contents' root behaviour that its QML file draws (null for none).
struct WindowRegistration {
    shell::ShellWindow::Info info;
    std::function<QObject*(engine::Element& window, shell::ShellWindow& frame, const CoreServices& services)>
        build;
};
// The shell's windows, in the order they are drawn.
std::vector<WindowRegistration> ShellWindows();

}  // namespace app
