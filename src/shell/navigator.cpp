#include "shell/navigator.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "saves/playersave.h"
#include "shell/screencontext.h"

#include <utility>

namespace shell {

Navigator::Navigator(ScreenContext& context) : _context(context) {}

void Navigator::Bind(NavigatorHost* host, LoadScreen* loadScreen) {
    _host = host;
    _loadScreen = loadScreen;
}

void Navigator::LoadGame(MusicData::PlaylistPtr playlist) {
    _playlist = std::move(playlist);
    Request(GAME_SCENE);
}

void Navigator::PlayAgain() {
    // Asked for in the frame that left the game (Back, then Play again): there is no game to play again.
    if (!_playlist) return;
    LoadGame(_playlist);
}

void Navigator::LoadMenu() {
    _playlist.reset();
    Request(MENU_SCENE);
    // A game only hides the menu, and Change does not load a menu scene that is still there, so it
    // has to be shown again here.
    if (_menuCanvas) _menuCanvas->SetActive(true);
    const Saves::PlayerData& player = _context.Player().Get();
    const int finished = player.GamesFinished;
    // True at 7, 15, 30, 45 and so on; the lower bound keeps out 0, since 0 % 15 is 0 too.
    if (finished >= 1 && (finished == 7 || finished % 15 == 0) && !player.HasReviewed)
        _context.GetDialogs().ShowWindow(windows::REVIEW, true);
}

void Navigator::Request(QString target) {
    NavigatorHost* host = _host.data();
    if (!host || host->GetRuntime()->IsQuitting()) {
        engine::Log::Warning(QStringLiteral("Screen change to '%1' dropped: the shell is gone").arg(target),
                             lcShell());
        return;
    }
    // The latest request wins: the running change stops where it waits.
    host->StopRoutine(_change);
    _change = host->StartRoutine(Change(std::move(target)));
}

bool Navigator::IsChanging() const {
    return _change.IsRunning();
}

engine::Routine<> Navigator::Change(QString target) {
    engine::SceneManager& scenes = _host->GetRuntime()->Scenes();
    ShowLoadScreen();
    _targetLoaded = false;
    _targetReady = false;
    bool coreLoaded = false;
    bool menuLoaded = false;
    QList<QPointer<engine::Scene>> going;
    const QList<engine::Scene*> loaded = scenes.GetLoaded();
    for (qsizetype i = loaded.size() - 1; i >= 0; --i) {
        engine::Scene* scene = loaded[i];
        if (scene->GetName() == CORE_SCENE) {
            coreLoaded = true;
        } else if (scene->GetName() == MENU_SCENE) {
            menuLoaded = true;
        } else {
            // A screen built since the last frame goes before anything of it starts (it would start
            // with what this change is about to replace, such as the playlist).
            if (scene->IsNew()) {
                for (engine::Element* root : scene->GetRoots()) root->SetActive(false);
            }
            going.append(scene);
        }
    }
    // The menu (or the core screen) already there is ready as it is.
    if ((target == MENU_SCENE && menuLoaded) || (target == CORE_SCENE && coreLoaded)) {
        _targetLoaded = true;
        _targetReady = true;
    }
    for (const QPointer<engine::Scene>& scene : going) {
        if (!scene) continue;
        auto unload = scenes.Unload(scene.data());
        co_await std::move(unload);
    }
    if (!coreLoaded) {
        auto load = scenes.Load(CORE_SCENE);
        engine::Scene* core = co_await std::move(load);
        if (core) scenes.SetActive(core);
    }
    if (target == CORE_SCENE) _targetLoaded = true;
    if (!menuLoaded) {
        auto load = scenes.Load(MENU_SCENE);
        co_await std::move(load);
        if (target == MENU_SCENE) _targetLoaded = true;
    }
    if (target != CORE_SCENE && target != MENU_SCENE) {
        auto load = scenes.Load(target);
        co_await std::move(load);
        _targetLoaded = true;
        if (_menuCanvas) _menuCanvas->SetActive(false);
    }
    // The change ends here: the load screen goes now if its screen is ready, else when that screen says so.
    if (_targetReady) HideLoadScreen();
}

void Navigator::LoadingComplete() {
    // A screen on its way out may still report: while a change runs, only its own screen counts, and the
    // load screen goes when the change ends.
    if (IsChanging()) {
        if (_targetLoaded) _targetReady = true;
        return;
    }
    HideLoadScreen();
}

void Navigator::HideLoadScreen() {
    _coreLoaded = true;
    _context.CheckToday();
    if (LoadScreen* screen = _loadScreen.data()) screen->Hide();
    if (NavigatorHost* host = _host.data()) host->GetRuntime()->Scenes().UnblockInput();
}

void Navigator::ShowLoadScreen() {
    LoadScreen* screen = _loadScreen.data();
    if (!screen) return;
    screen->Show();
    // The limit is the load screen's own sort order, and HideLoadScreen lifts the block again.
    if (engine::Scene* own = screen->GetElement()->GetScene())
        own->GetRuntime().Scenes().BlockInputBelow(own->GetSortOrder());
}

void Navigator::UpdateLoadProgress(int current, int max) {
    if (LoadScreen* screen = _loadScreen.data()) screen->SetProgress(current, max);
}

void Navigator::RegisterMenuCanvas(engine::Element* menuCanvas) {
    _menuCanvas = menuCanvas;
}

}  // namespace shell
