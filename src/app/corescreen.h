#pragma once

#include "colour/themes.h"
#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/objectlistmodel.h"
#include "engine/ui/components.h"
#include "game/gamecontroller.h"
#include "game/playarea.h"
#include "game/results.h"
#include "game/songsearch.h"
#include "game/songstreamer.h"
#include "menu/bottombar.h"
#include "menu/favouritesloader.h"
#include "menu/homelist.h"
#include "menu/playlistsearch.h"
#include "menu/topbar.h"
#include "shell/deviceintegration.h"
#include "shell/dialogs.h"
#include "shell/loadscreen.h"
#include "shell/modalwindow.h"
#include "shell/settingsview.h"
#include "shell/stats.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace app {

// The typed root of the "Core" screen: the load screen, the dimmer, the shell's windows (a list, each
// drawn in its frame by CoreScreen.qml with its own QML file inside), the modal dialog, and the themed
// colours every screen is drawn in.
class CoreScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the Core screen's builder")
    Q_PROPERTY(shell::LoadScreen* loadScreen MEMBER loadScreen CONSTANT)
    Q_PROPERTY(engine::Element* dimmer MEMBER dimmer CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* windows READ Windows CONSTANT)
    Q_PROPERTY(shell::ModalWindow* modalWindow MEMBER modalWindow CONSTANT)
    Q_PROPERTY(shell::TMPLinkClicker* dialogLinks MEMBER dialogLinks CONSTANT)
    Q_PROPERTY(colour::ThemePalette* palette MEMBER palette CONSTANT)

public:
    engine::ObjectListModel* Windows() { return &windows; }

    shell::LoadScreen* loadScreen = nullptr;
    engine::Element* dimmer = nullptr;
    // Of shell::ShellWindow, in the order they are drawn.
    engine::ObjectListModel windows;
    shell::ModalWindow* modalWindow = nullptr;
    // Opens a link tapped in the dialog's text.
    shell::TMPLinkClicker* dialogLinks = nullptr;
    colour::ThemePalette* palette = nullptr;
};

// The typed root of the "MainMenu" screen: the home view with the featured card, the curated cards and the
// leaving-soon group; the favourites, search and settings views; the top and bottom bars (the bottom bar
// holds the four views' elements).
class MenuScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(menu::PlaylistFeatured* featured MEMBER featured CONSTANT)
    Q_PROPERTY(menu::PlaylistLoader* home MEMBER home CONSTANT)
    Q_PROPERTY(menu::FavouritesLoader* favourites MEMBER favourites CONSTANT)
    Q_PROPERTY(menu::PlaylistSearch* search MEMBER search CONSTANT)
    Q_PROPERTY(shell::Settings* settings MEMBER settings CONSTANT)
    Q_PROPERTY(menu::TopBar* topBar MEMBER topBar CONSTANT)
    Q_PROPERTY(menu::BottomBar* bottomBar MEMBER bottomBar CONSTANT)

public:
    menu::PlaylistFeatured* featured = nullptr;
    menu::PlaylistLoader* home = nullptr;
    menu::FavouritesLoader* favourites = nullptr;
    menu::PlaylistSearch* search = nullptr;
    shell::Settings* settings = nullptr;
    menu::TopBar* topBar = nullptr;
    menu::BottomBar* bottomBar = nullptr;
};

// The typed root of the "Game" screen: the title, the guess rows, the answer box, the play bar and the
// results panel with the playlist's statistics.
class GameScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(game::GameController* controller MEMBER controller CONSTANT)
    Q_PROPERTY(game::SongSearch* songSearch MEMBER songSearch CONSTANT)
    Q_PROPERTY(game::PlayArea* playArea MEMBER playArea CONSTANT)
    Q_PROPERTY(game::Results* results MEMBER results CONSTANT)
    Q_PROPERTY(game::SongStreamer* streamer MEMBER streamer CONSTANT)
    Q_PROPERTY(shell::Stats* stats MEMBER stats CONSTANT)

public:
    game::GameController* controller = nullptr;
    game::SongSearch* songSearch = nullptr;
    game::PlayArea* playArea = nullptr;
    game::Results* results = nullptr;
    game::SongStreamer* streamer = nullptr;
    shell::Stats* stats = nullptr;
    // The feedback colours the rows, pips and controller share.
    std::unique_ptr<game::GuessColourDefinition> colours;
};

}  // namespace app
