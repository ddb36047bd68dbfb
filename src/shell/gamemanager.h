#pragma once

#include "common/musicdata.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "engine/ui/components.h"
#include "platform/deviceservices.h"
#include "shell/modalwindow.h"

#include <QUrl>

#include <functional>
#include <memory>

class MusicManager;
namespace Saves {
class DailyProgressSave;
class FavouritesSave;
class PlayerSave;
class PlaylistsSave;
class RecordsSave;
}  // namespace Saves

namespace shell {

// The application shell, a singleton on the core screen: it starts the app (network check, then the
// menu), loads and unloads the screens, remembers the playlist being played, opens the windows behind the
// dimmer, shows the one modal dialog (and the error dialog for whatever the engine's boundary caught), runs
// the daily check and offers sharing, the review flow and the privacy policy.
class GameManager : public engine::Singleton<GameManager> {
    Q_OBJECT

public:
    static inline const QString GAME_SCENE = QStringLiteral("Game");
    static inline const QString MENU_SCENE = QStringLiteral("MainMenu");
    static inline const QString CORE_SCENE = QStringLiteral("Core");
    // The connection dialog comes this long after start, then every period while no probe answered.
    static constexpr double PROBE_FIRST_DIALOG = 5.0;
    static constexpr double PROBE_PERIOD = 15.0;

    // The core screen's elements the shell drives.
    struct Layout {
        engine::Element* loadScreen = nullptr;
        engine::Element* loadingBar = nullptr;
        engine::ui::Image* loadingBarImage = nullptr;
        engine::ui::Label* loadingText = nullptr;
        engine::Element* dimmer = nullptr;
        engine::Element* statsWindow = nullptr;
        engine::Element* streakWindow = nullptr;
        engine::Element* creditsWindow = nullptr;
        engine::Element* howToPlayWindow = nullptr;
        engine::Element* reviewWindow = nullptr;
        ModalWindow* modalWindow = nullptr;
    };

    // What the app gives the shell: its stores, the music service and the device's services. All outlive it.
    struct Services {
        Saves::RecordsSave* records = nullptr;
        Saves::DailyProgressSave* dailyProgress = nullptr;
        Saves::FavouritesSave* favourites = nullptr;
        Saves::PlayerSave* player = nullptr;
        Saves::PlaylistsSave* playlists = nullptr;
        MusicManager* musicManager = nullptr;
        platform::SocialShare* share = nullptr;
        platform::UrlOpener* urls = nullptr;
        platform::Reachability* reachability = nullptr;
        platform::Probe* probe = nullptr;
        // Made at start: the review flow's client.
        std::function<std::unique_ptr<platform::ReviewClient>()> createReviewClient;
        QUrl storePage;
        QUrl privacyPolicy;
    };

    GameManager(const Layout& layout, Services services);
    ~GameManager() override;

    // The stores and the ui-refresh event, through the running shell.
    static Saves::RecordsSave& Records();
    static Saves::DailyProgressSave& DailyProgress();
    static Saves::FavouritesSave& Favourites();
    static Saves::PlayerSave& Player();
    static Saves::PlaylistsSave& Playlists();
    // Raised when saved state changed under the open views; views subscribe while shown.
    engine::Event<> OnUIRefresh;

    MusicManager* GetMusicManager() const { return _services.musicManager; }
    // False only when the device says it has no network at all.
    bool IsInternetReachable() const {
        return !_services.reachability || _services.reachability->IsInternetReachable();
    }
    MusicData::PlaylistPtr Playlist() const { return _playlist; }
    QString PlaylistId() const { return _playlist ? _playlist->id : QStringLiteral(""); }
    QString PlaylistName() const { return _playlist ? _playlist->name : QString(); }

    // Screens.
    void LoadGame(MusicData::PlaylistPtr playlist);
    void PlayAgain();
    void LoadMenu();
    void LoadingComplete();
    void HideLoadScreen();
    void ShowLoadScreen();
    void UpdateLoadProgress(int current, int max);
    void RegisterMenuCanvas(engine::Element* menuCanvas);
    bool IsCoreLoaded() const { return _coreLoaded; }

    // Windows: the daily check first, then the window and the dimmer together.
    void ShowStats(bool active);
    void ShowStreak(bool active);
    void ShowCreditsWindow(bool active);
    void ShowHowToPlayWindow(bool active);
    void ShowReviewWindow(bool active);

    // Dialogs.
    void ShowModalWindow(const QString& title, const QString& body, std::function<void()> action,
                         bool closeButton, const QString& confirmButtonText, int priority);
    void ShowModalWindow(bool active);
    void ShowConnectionIssueWindow();

    // The day and the counters.
    static void CheckToday();
    void RegisterGameStart();

    // Outward services.
    void Share(const QString& message);
    void TryShowReview();
    void ShowPrivacyPolicy();

    // Developer commands (command-line options of the app, on no screen of the player).
    void DeleteRecords();
    void DeleteDailyProgress();
    void DeleteFavourites();
    void DeletePlayer();
    void DeleteAll();

    // The start-up routine (what Start runs); public for the shell's tests.
    engine::Routine<> StartUp();
    void Boot();

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine<> LoadScene(QString targetScene);
    engine::Routine<> ReviewFlow();
    void ShowWindow(engine::Element* window, bool active);
    bool RunDailyCheck();

    Layout _layout;
    Services _services;
    ModalDialogs _dialogs;
    QPointer<engine::Element> _menuCanvas;
    MusicData::PlaylistPtr _playlist;
    bool _coreLoaded = false;
    std::unique_ptr<platform::ReviewClient> _reviewManager;
    std::optional<platform::ReviewClient::Ticket> _playReviewInfo;
    engine::Subscription _errors;
};

}  // namespace shell
