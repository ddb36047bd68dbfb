#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/ui/components.h"
#include "game/gamecontroller.h"
#include "game/playarea.h"
#include "game/results.h"
#include "game/songsearch.h"
#include "game/songstreamer.h"
#include "menu/homelist.h"
#include "shell/modalwindow.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace app {

// The typed root of the "Core" screen: the views its QML draws, as constant properties. The shell's logic
// (the game manager) drives the same elements.
class CoreScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the Core screen's builder")
    Q_PROPERTY(engine::Element* loadScreen MEMBER loadScreen CONSTANT)
    Q_PROPERTY(engine::Element* loadingBar MEMBER loadingBar CONSTANT)
    Q_PROPERTY(engine::ui::Image* loadingBarImage MEMBER loadingBarImage CONSTANT)
    Q_PROPERTY(engine::ui::Label* loadingText MEMBER loadingText CONSTANT)
    Q_PROPERTY(engine::Element* dimmer MEMBER dimmer CONSTANT)
    Q_PROPERTY(engine::Element* statsWindow MEMBER statsWindow CONSTANT)
    Q_PROPERTY(engine::Element* streakWindow MEMBER streakWindow CONSTANT)
    Q_PROPERTY(engine::Element* creditsWindow MEMBER creditsWindow CONSTANT)
    Q_PROPERTY(engine::Element* howToPlayWindow MEMBER howToPlayWindow CONSTANT)
    Q_PROPERTY(engine::ui::Button* howToPlayClose MEMBER howToPlayClose CONSTANT)
    Q_PROPERTY(engine::Element* reviewWindow MEMBER reviewWindow CONSTANT)
    Q_PROPERTY(engine::ui::Button* statsClose MEMBER statsClose CONSTANT)
    Q_PROPERTY(engine::ui::Button* streakClose MEMBER streakClose CONSTANT)
    Q_PROPERTY(engine::ui::Button* creditsClose MEMBER creditsClose CONSTANT)
    Q_PROPERTY(engine::ui::Button* reviewClose MEMBER reviewClose CONSTANT)
    Q_PROPERTY(shell::ModalWindow* modalWindow MEMBER modalWindow CONSTANT)

public:
    engine::Element* loadScreen = nullptr;
    engine::Element* loadingBar = nullptr;
    engine::ui::Image* loadingBarImage = nullptr;
    engine::ui::Label* loadingText = nullptr;
    engine::Element* dimmer = nullptr;
    engine::Element* statsWindow = nullptr;
    engine::Element* streakWindow = nullptr;
    engine::Element* creditsWindow = nullptr;
    engine::Element* howToPlayWindow = nullptr;
    engine::ui::Button* howToPlayClose = nullptr;
    engine::Element* reviewWindow = nullptr;
    // The windows' own contents come with their screens; for now each has its frame and a close button.
    engine::ui::Button* statsClose = nullptr;
    engine::ui::Button* streakClose = nullptr;
    engine::ui::Button* creditsClose = nullptr;
    engine::ui::Button* reviewClose = nullptr;
    shell::ModalWindow* modalWindow = nullptr;
};

// The typed root of the "MainMenu" screen: the home view with the featured card, the curated cards and the
// leaving-soon group.
class MenuScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(menu::PlaylistFeatured* featured MEMBER featured CONSTANT)
    Q_PROPERTY(menu::PlaylistLoader* home MEMBER home CONSTANT)

public:
    menu::PlaylistFeatured* featured = nullptr;
    menu::PlaylistLoader* home = nullptr;
};

// The typed root of the "Game" screen: the title, the guess rows, the answer box, the play bar and the
// results panel.
class GameScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(game::GameController* controller MEMBER controller CONSTANT)
    Q_PROPERTY(game::SongSearch* songSearch MEMBER songSearch CONSTANT)
    Q_PROPERTY(game::PlayArea* playArea MEMBER playArea CONSTANT)
    Q_PROPERTY(game::Results* results MEMBER results CONSTANT)
    Q_PROPERTY(game::SongStreamer* streamer MEMBER streamer CONSTANT)

public:
    game::GameController* controller = nullptr;
    game::SongSearch* songSearch = nullptr;
    game::PlayArea* playArea = nullptr;
    game::Results* results = nullptr;
    game::SongStreamer* streamer = nullptr;
    // The feedback colours the rows, pips and controller share.
    std::unique_ptr<game::GuessColourDefinition> colours;
};

}  // namespace app
