#include "shell/gamemanager.h"

#include "devicedoubles.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "logcapture.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"
#include "scopedclock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using engine::Element;
using shell::GameManager;

namespace {

// Marks the menu screen: its root is the menu canvas.
class MenuRoot : public engine::Behaviour {};

}  // namespace

class GameManagerTest : public ::testing::Test {
protected:
    std::optional<testsupport::ScopedClock> clock{QDate(2025, 3, 7)};
    QTemporaryDir dir;
    Saves::SaveHelper helper{dir.path()};
    Saves::RecordsSave records{helper};
    Saves::DailyProgressSave progress{helper};
    Saves::FavouritesSave favourites{helper};
    Saves::PlayerSave player{helper};
    Saves::PlaylistsSave playlists{helper, QStringLiteral(":/no-seed")};
    mocks::ScriptedProbe probe;
    mocks::SettableReachability reachability;
    mocks::RecordingUrlOpener urls;
    engine::Runtime runtime;
    GameManager* manager = nullptr;
    GameManager::Layout layout;

    void SetUp() override {
        probe.holding = true;
        runtime.Scenes().Register(
            GameManager::CORE_SCENE, {[this](engine::Scene& scene) -> engine::Behaviour* {
                Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
                auto element = [canvas](const char* name, bool active = false) {
                    Element* e = Element::Create(QString::fromLatin1(name), canvas);
                    e->SetActive(active);
                    return e;
                };
                layout.loadScreen = element("LoadScreen", true);
                layout.loadingBar = Element::Create(QStringLiteral("Bar"), layout.loadScreen);
                layout.loadingBarImage = layout.loadingBar->AddComponent<engine::ui::Image>();
                layout.loadingText = layout.loadingBar->AddComponent<engine::ui::Label>();
                layout.dimmer = element("Dimmer");
                layout.statsWindow = element("Stats");
                layout.streakWindow = element("Streak");
                layout.creditsWindow = element("Credits");
                layout.howToPlayWindow = element("HowToPlay");
                layout.reviewWindow = element("Review");
                Element* dialog = element("ModalWindow");
                shell::ModalWindow::Layout window;
                window.titleText =
                    Element::Create(QStringLiteral("T"), dialog)->AddComponent<engine::ui::Label>();
                window.bodyText =
                    Element::Create(QStringLiteral("B"), dialog)->AddComponent<engine::ui::Label>();
                window.confirmButton =
                    Element::Create(QStringLiteral("C"), dialog)->AddComponent<engine::ui::Button>();
                window.confirmButtonText =
                    window.confirmButton->GetElement()->AddComponent<engine::ui::Label>();
                window.closeButton =
                    Element::Create(QStringLiteral("X"), dialog)->AddComponent<engine::ui::Button>();
                layout.modalWindow = dialog->AddComponent<shell::ModalWindow>(window);
                GameManager::Services services;
                services.records = &records;
                services.dailyProgress = &progress;
                services.favourites = &favourites;
                services.player = &player;
                services.playlists = &playlists;
                services.urls = &urls;
                services.reachability = &reachability;
                services.probe = &probe;
                services.createReviewClient = []() -> std::unique_ptr<platform::ReviewClient> {
                    auto review = std::make_unique<mocks::ImmediateReviewClient>();
                    review->requestError = QStringLiteral("PLAY_STORE_NOT_FOUND");
                    return review;
                };
                services.storePage = QUrl(QStringLiteral("https://store/details?id=tunefox"));
                manager = canvas->AddComponent<GameManager>(layout, services);
                return manager;
            }});
        for (const QString& name : {GameManager::MENU_SCENE, GameManager::GAME_SCENE}) {
            runtime.Scenes().Register(name, {[name](engine::Scene& scene) -> engine::Behaviour* {
                                          auto* root =
                                              Element::CreateRoot(name, &scene)->AddComponent<MenuRoot>();
                                          if (name == GameManager::MENU_SCENE)
                                              GameManager::Instance()->RegisterMenuCanvas(root->GetElement());
                                          return root;
                                      }});
        }
        runtime.Loop().Start(runtime.Scenes().Load(GameManager::CORE_SCENE));
        Frames(2);
        ASSERT_NE(manager, nullptr);
    }

    void Frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(dt);
    }
    QStringList Loaded() {
        QStringList names;
        for (engine::Scene* scene : runtime.Scenes().GetLoaded()) names << scene->GetName();
        return names;
    }
    QString DialogTitle() const {
        return layout.modalWindow->Priority() >= 0 ? layout.modalWindow->TitleText()->GetText() : QString();
    }
};

TEST_F(GameManagerTest, ConnectionDialog_ComesFiveSecondsAfterStart_ThenEveryFifteen_UntilAProbeAnswers) {
    int shown = 0;
    QList<double> times;
    for (int frame = 0; frame < 40 * 10; ++frame) {
        Frames(1, 0.1);
        if (DialogTitle() == QStringLiteral("No Internet Connection")) {
            times << runtime.Loop().Time();
            ++shown;
            manager->ShowModalWindow(false);
        }
    }
    ASSERT_EQ(shown, 3);
    // "Exceeds": within a frame or two of 0.1 s after each mark.
    EXPECT_NEAR(times[0], 5.0, 0.5);
    EXPECT_NEAR(times[1], 20.0, 0.5);
    EXPECT_NEAR(times[2], 35.0, 0.5);
    EXPECT_EQ(probe.starts, 4);  // a new probe with each dialog
    EXPECT_EQ(Loaded(), QStringList{"Core"});

    probe.answer = false;
    probe.Release();  // no answer yet: still waiting
    Frames(2);
    EXPECT_EQ(Loaded(), QStringList{"Core"});
    manager->ShowModalWindow(false);
    probe.starts = 0;
    Frames(200, 0.1);
    probe.answer = true;
    probe.Release();
    Frames(3);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
    EXPECT_TRUE(layout.howToPlayWindow->IsActiveSelf());  // a new player
    EXPECT_TRUE(layout.dimmer->IsActiveSelf());
}

TEST_F(GameManagerTest, NoReachabilityAtStart_ShowsTheConnectionDialogAtOnce) {
    // A fresh start with the device offline.
    runtime.Scenes().Register(QStringLiteral("Other"),
                              {[](engine::Scene&) -> engine::Behaviour* { return nullptr; }});
    reachability.reachable = false;
    manager->StopAllRoutines();
    manager->StartRoutine(manager->StartUp());
    EXPECT_EQ(DialogTitle(), QStringLiteral("No Internet Connection"));
    EXPECT_EQ(layout.modalWindow->ConfirmButtonText()->GetText(), QStringLiteral("Try Again"));
    EXPECT_FALSE(layout.modalWindow->CloseButton()->GetElement()->IsActiveSelf());
}

TEST_F(GameManagerTest, AGame_KeepsCoreAndMenu_HidesTheMenu_AndTheWayBackUnloadsOnlyTheGame) {
    probe.answer = true;
    probe.Release();
    Frames(3);
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = QStringLiteral("pl.a");
    manager->LoadGame(playlist);
    Frames(3);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu", "Game"}));
    EXPECT_EQ(manager->PlaylistId(), QStringLiteral("pl.a"));
    Element* menu = runtime.Scenes().FindLoaded(GameManager::MENU_SCENE)->GetRoots().first();
    EXPECT_FALSE(menu->IsActiveSelf());
    EXPECT_TRUE(layout.loadScreen->IsActiveSelf());

    manager->LoadMenu();
    Frames(3);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
    EXPECT_TRUE(menu->IsActiveSelf());
    EXPECT_EQ(manager->PlaylistId(), QStringLiteral(""));

    manager->UpdateLoadProgress(3, 8);
    EXPECT_DOUBLE_EQ(layout.loadingBarImage->GetFillAmount(), 0.375);
    EXPECT_EQ(layout.loadingText->GetText(), QStringLiteral("3 / 8"));
    EXPECT_TRUE(layout.loadingBar->IsActiveSelf());
    manager->LoadingComplete();
    EXPECT_FALSE(layout.loadScreen->IsActiveSelf());
}

TEST_F(GameManagerTest, ReviewWindow_OnReturningToTheMenu_After7AndEvery15FinishedGames) {
    struct Case {
        int finished;
        bool reviewed;
        bool shown;
    };
    const Case cases[] = {{0, false, false}, {7, false, true},  {8, false, false}, {14, false, false},
                          {15, false, true}, {30, false, true}, {45, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finished);
        Saves::PlayerData& data = player.Get();
        data.GamesFinished = c.finished;
        data.HasReviewed = c.reviewed;
        manager->ShowReviewWindow(false);
        manager->LoadMenu();
        EXPECT_EQ(layout.reviewWindow->IsActiveSelf(), c.shown);
    }
}

TEST_F(GameManagerTest, ANewDay_SeenOnRegainingFocus_RedrawsTheViewsOnce) {
    probe.answer = true;
    probe.Release();
    Frames(3);
    manager->LoadingComplete();
    player.UpdateGamesStarted();
    progress.Update(Saves::RecordData(1));
    int refreshes = 0;
    auto refresh = manager->OnUIRefresh.Subscribe([&] { ++refreshes; });
    clock.reset();
    clock.emplace(QDate(2025, 3, 8));
    runtime.SetApplicationFocus(false);
    runtime.SetApplicationFocus(true);
    EXPECT_EQ(refreshes, 1);
    manager->ShowStats(true);  // a window runs the check too: nothing new
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(layout.statsWindow->IsActiveSelf() && layout.dimmer->IsActiveSelf());
}

TEST_F(GameManagerTest, AFailedReviewFlow_IsLogged_AndOpensTheStorePage) {
    testsupport::LogCapture capture;
    manager->TryShowReview();
    Frames(2);
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("Review Error - RequestReviewFlow: PLAY_STORE_NOT_FOUND")));
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl(QStringLiteral("https://store/details?id=tunefox"))});
}

TEST_F(GameManagerTest, AnErrorCaughtByTheEngine_ComesUpAsTheErrorDialog) {
    auto* button =
        Element::CreateRoot(QStringLiteral("b"), runtime.Scenes().FindLoaded(GameManager::CORE_SCENE))
            ->AddComponent<engine::ui::Button>();
    auto handler = button->OnClicked.Subscribe(
        [] { throw std::runtime_error("Could not write Player.json: No space left on device"); });
    button->click();
    EXPECT_EQ(DialogTitle(), QStringLiteral("Something Went Wrong"));
    EXPECT_EQ(layout.modalWindow->BodyText()->GetText(),
              QStringLiteral("Could not write Player.json: No space left on device"));
}
