#include "shell/gamemanager.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "music/musicmanager.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"

namespace shell {
namespace {

GameManager& Running() {
    GameManager* manager = GameManager::Instance();
    Q_ASSERT_X(manager, "shell", "the stores are reached while the shell runs");
    return *manager;
}

// A probe in flight: aborted when the start-up goes, so that it cannot call back into a freed routine.
struct ProbeRun {
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    std::function<void()> abort;

    void Start(platform::Probe& probe) {
        Stop();
        answered = std::make_shared<bool>(false);
        abort = probe.Start([answered = answered](bool answer) { *answered = *answered || answer; });
    }
    void Stop() {
        if (auto stop = std::exchange(abort, nullptr)) stop();
    }
    ~ProbeRun() { Stop(); }
};

}  // namespace

GameManager::GameManager(const Layout& layout, Services services)
    : _layout(layout), _services(std::move(services)), _dialogs(layout.modalWindow, layout.dimmer) {
    Q_ASSERT(_layout.loadScreen && _layout.loadingBar && _layout.loadingBarImage && _layout.loadingText);
    Q_ASSERT(_services.records && _services.dailyProgress && _services.favourites && _services.player &&
             _services.playlists);
}

GameManager::~GameManager() = default;

Saves::RecordsSave& GameManager::Records() {
    return *Running()._services.records;
}
Saves::DailyProgressSave& GameManager::DailyProgress() {
    return *Running()._services.dailyProgress;
}
Saves::FavouritesSave& GameManager::Favourites() {
    return *Running()._services.favourites;
}
Saves::PlayerSave& GameManager::Player() {
    return *Running()._services.player;
}
Saves::PlaylistsSave& GameManager::Playlists() {
    return *Running()._services.playlists;
}

void GameManager::Start() {
    // Whatever the engine's boundary caught reaches the player as the error dialog.
    _errors = GetRuntime()->OnUnhandledError.Subscribe([this](const QString&, const QString& message) {
        ShowModalWindow(QStringLiteral("Something Went Wrong"), message, nullptr, true, QString(), 0);
    });
    StartRoutine(StartUp());
}

engine::Routine<> GameManager::StartUp() {
    // The stores were loaded by the app before the core screen was built.
    if (_services.createReviewClient) _reviewManager = _services.createReviewClient();
    if (_services.reachability && !_services.reachability->IsInternetReachable()) ShowConnectionIssueWindow();
    if (_services.probe) {
        ProbeRun probe;
        probe.Start(*_services.probe);
        // So that the first repeat of the dialog comes five seconds after start.
        double timer = PROBE_PERIOD - PROBE_FIRST_DIALOG;
        while (!*probe.answered) {
            co_await engine::NextFrame();
            timer += GetRuntime()->Loop().DeltaTime();
            if (timer > PROBE_PERIOD) {
                timer = 0;
                ShowConnectionIssueWindow();
                probe.Start(*_services.probe);
            }
        }
    }
    Boot();
}

void GameManager::Boot() {
    const auto& loaded = GetRuntime()->Scenes().GetLoaded();
    if (loaded.size() == 1 && loaded.first()->GetName() == CORE_SCENE) LoadMenu();
    ShowHowToPlayWindow(!_services.player->Get().SeenHowToPlay);
}

void GameManager::LoadMenu() {
    _playlist.reset();
    StartRoutine(LoadScene(MENU_SCENE));
    if (_menuCanvas) _menuCanvas->SetActive(true);
    const Saves::PlayerData& player = _services.player->Get();
    const int finished = player.GamesFinished;
    if (finished >= 1 && (finished == 7 || finished % 15 == 0) && !player.HasReviewed) ShowReviewWindow(true);
}

void GameManager::LoadGame(MusicData::PlaylistPtr playlist) {
    _playlist = std::move(playlist);
    StartRoutine(LoadScene(GAME_SCENE));
}

void GameManager::PlayAgain() {
    LoadGame(_playlist);
}

engine::Routine<> GameManager::LoadScene(QString targetScene) {
    engine::SceneManager& scenes = GetRuntime()->Scenes();
    ShowLoadScreen();
    bool coreLoaded = false;
    bool menuLoaded = false;
    QList<QPointer<engine::Scene>> loaded;
    for (engine::Scene* scene : scenes.GetLoaded()) loaded.append(scene);
    for (qsizetype i = loaded.size() - 1; i >= 0; --i) {
        engine::Scene* scene = loaded[i];
        if (!scene) continue;
        if (scene->GetName() == CORE_SCENE) {
            coreLoaded = true;
        } else if (scene->GetName() == MENU_SCENE) {
            menuLoaded = true;
        } else {
            auto unload = scenes.Unload(scene);
            co_await std::move(unload);
        }
    }
    if (!coreLoaded) {
        auto load = scenes.Load(CORE_SCENE);
        engine::Scene* core = co_await std::move(load);
        if (core) scenes.SetActive(core);
    }
    if (!menuLoaded) {
        auto load = scenes.Load(MENU_SCENE);
        co_await std::move(load);
    }
    if (targetScene != CORE_SCENE && targetScene != MENU_SCENE) {
        auto load = scenes.Load(targetScene);
        co_await std::move(load);
        if (_menuCanvas) _menuCanvas->SetActive(false);
    }
}

void GameManager::LoadingComplete() {
    HideLoadScreen();
}

void GameManager::HideLoadScreen() {
    _coreLoaded = true;
    CheckToday();
    _layout.loadScreen->SetActive(false);
}

void GameManager::ShowLoadScreen() {
    _layout.loadScreen->SetActive(true);
    _layout.loadingBar->SetActive(false);
}

void GameManager::UpdateLoadProgress(int current, int max) {
    _layout.loadingBarImage->SetFillAmount(max > 0 ? static_cast<double>(current) / static_cast<double>(max)
                                                   : 0.0);
    _layout.loadingText->SetText(QStringLiteral("%1 / %2").arg(current).arg(max));
    _layout.loadingBar->SetActive(true);
}

void GameManager::RegisterMenuCanvas(engine::Element* menuCanvas) {
    _menuCanvas = menuCanvas;
}

void GameManager::ShowWindow(engine::Element* window, bool active) {
    CheckToday();
    if (_layout.dimmer) _layout.dimmer->SetActive(active);
    if (window) window->SetActive(active);
}

void GameManager::ShowStats(bool active) {
    ShowWindow(_layout.statsWindow, active);
}
void GameManager::ShowStreak(bool active) {
    ShowWindow(_layout.streakWindow, active);
}
void GameManager::ShowCreditsWindow(bool active) {
    ShowWindow(_layout.creditsWindow, active);
}
void GameManager::ShowHowToPlayWindow(bool active) {
    ShowWindow(_layout.howToPlayWindow, active);
}
void GameManager::ShowReviewWindow(bool active) {
    ShowWindow(_layout.reviewWindow, active);
}

void GameManager::ShowModalWindow(const QString& title, const QString& body, std::function<void()> action,
                                  bool closeButton, const QString& confirmButtonText, int priority) {
    _dialogs.Show(title, body, std::move(action), closeButton, confirmButtonText, priority);
}

void GameManager::ShowModalWindow(bool active) {
    _dialogs.SetActive(active);
}

void GameManager::ShowConnectionIssueWindow() {
    ShowModalWindow(
        QStringLiteral("No Internet Connection"),
        QStringLiteral("Looks like there is an issue with your internet connection"), [] {}, false,
        QStringLiteral("Try Again"), 0);
}

void GameManager::CheckToday() {
    if (GameManager* manager = Instance()) manager->RunDailyCheck();
}

bool GameManager::RunDailyCheck() {
    // Both checks always run; the views redraw once.
    const bool progressRolled = _services.dailyProgress->CheckToday();
    const bool playerRolled = _services.player->CheckToday();
    if (progressRolled || playerRolled) OnUIRefresh.Raise();
    return progressRolled || playerRolled;
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    if (hasFocus && _coreLoaded) CheckToday();
}

void GameManager::RegisterGameStart() {
    if (!_services.dailyProgress->CheckStarted(PlaylistId())) _services.player->UpdateGamesStarted();
}

void GameManager::Share(const QString& message) {
    if (_services.share) _services.share->Share(message);
}

void GameManager::TryShowReview() {
    StartRoutine(ReviewFlow());
}

engine::Routine<> GameManager::ReviewFlow() {
    auto openStore = [this] {
        if (_services.urls) _services.urls->Open(_services.storePage);
    };
    if (!_reviewManager) {
        openStore();
        co_return;
    }
    using Requested = std::pair<QString, platform::ReviewClient::Ticket>;
    auto request = engine::WaitFor<Requested>([this](engine::Completer<Requested> done) {
        done.OnAbandon(_reviewManager->RequestReviewFlow(
            [done](const QString& error, platform::ReviewClient::Ticket ticket) {
                done(Requested{error, ticket});
            }));
    });
    const Requested requested = co_await std::move(request);
    if (!requested.first.isEmpty()) {
        engine::Log::Error(QStringLiteral("Review Error - RequestReviewFlow: ") + requested.first, lcShell());
        openStore();
        co_return;
    }
    _playReviewInfo = requested.second;
    auto launch = engine::WaitFor<QString>([this](engine::Completer<QString> done) {
        done.OnAbandon(_reviewManager->LaunchReviewFlow(*_playReviewInfo,
                                                        [done](const QString& error) { done(error); }));
    });
    const QString launchError = co_await std::move(launch);
    _playReviewInfo.reset();
    if (!launchError.isEmpty()) {
        engine::Log::Error(QStringLiteral("Review Error - LaunchReviewFlow: ") + launchError, lcShell());
        openStore();
    }
}

void GameManager::ShowPrivacyPolicy() {
    if (_services.urls) _services.urls->Open(_services.privacyPolicy);
}

void GameManager::DeleteRecords() {
    _services.records->Delete();
}
void GameManager::DeleteDailyProgress() {
    _services.dailyProgress->Delete();
}
void GameManager::DeleteFavourites() {
    _services.favourites->Delete();
}
void GameManager::DeletePlayer() {
    _services.player->Delete();
}
void GameManager::DeleteAll() {
    DeleteRecords();
    DeleteDailyProgress();
    DeleteFavourites();
    DeletePlayer();
}

}  // namespace shell
