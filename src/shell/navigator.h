#pragma once

#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/routine.h"
#include "shell/loadscreen.h"

#include <QPointer>
#include <QString>

namespace shell {

class ScreenContext;

// Where the navigator's screen changes run: a behaviour of the core screen.
class NavigatorHost final : public engine::Behaviour {
    Q_OBJECT
};

// Moves between the screens: loads and unloads them, remembers the playlist being played, and owns the
// load screen and the menu canvas.
//
// One screen change runs at a time. The rule: the latest request wins. A request made while a change runs
// stops it where it waits (a screen is loaded or unloaded whole, never halfway) and starts its own change
// from what is loaded then. A screen the change is about to unload that was built since the last frame is
// hidden at once, so nothing of it starts. While the load screen is up, input to the screens beneath it
// is dropped from the next frame on: what was pressed in the same frame was aimed at what was drawn, and
// counts (so "Play again" then "Back" in one frame ends on the menu).
class Navigator {
public:
    static inline const QString GAME_SCENE = QStringLiteral("Game");
    static inline const QString MENU_SCENE = QStringLiteral("MainMenu");
    static inline const QString CORE_SCENE = QStringLiteral("Core");

    explicit Navigator(ScreenContext& context);
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    // Made by the core screen's builder. Until then, and once they are gone, requests are dropped.
    void Bind(NavigatorHost* host, LoadScreen* loadScreen);

    // Makes the playlist current and opens the game.
    void LoadGame(MusicData::PlaylistPtr playlist);
    // The game again with the current playlist.
    void PlayAgain();
    // Back to the menu; the review prompt after the 7th and every 15th finished game.
    void LoadMenu();

    // A screen is ready (built, and whatever it waits for has come): the daily check, then the load screen
    // goes. While a change runs it counts only from the change's own screen, and the load screen goes when
    // the change ends; a change to a screen that is already there (the menu) hides it by itself.
    void LoadingComplete();
    void HideLoadScreen();
    void ShowLoadScreen();
    void UpdateLoadProgress(int current, int max);
    void RegisterMenuCanvas(engine::Element* menuCanvas);
    // Set once a screen has finished loading: from then on focus changes run the daily check.
    bool IsCoreLoaded() const { return _coreLoaded; }
    bool IsChanging() const;

    MusicData::PlaylistPtr Playlist() const { return _playlist; }
    // The current playlist's id, the empty string on the menu.
    QString PlaylistId() const { return _playlist ? _playlist->id : QStringLiteral(""); }
    QString PlaylistName() const { return _playlist ? _playlist->name : QString(); }

private:
    void Request(QString target);
    engine::Routine<> Change(QString target);

    ScreenContext& _context;
    QPointer<NavigatorHost> _host;
    QPointer<LoadScreen> _loadScreen;
    QPointer<engine::Element> _menuCanvas;
    MusicData::PlaylistPtr _playlist;
    engine::RoutineHandle _change;
    // The running (or last) change's screen: loaded, and said to be ready.
    bool _targetLoaded = false;
    bool _targetReady = false;
    bool _coreLoaded = false;
};

}  // namespace shell
