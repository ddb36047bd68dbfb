#include "shell/gamemanager.h"
#include "shell/menumarkers.h"
#include "shell/screencontext.h"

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
using shell::Navigator;

// GoogleTest finds this through argument-dependent lookup and prints the text instead of raw
// bytes. `inline` allows the same definition in other test sources of the program.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The root of the menu and game screens; runs `start` when it starts.
class ScreenRoot : public engine::Behaviour {
public:
    // Building a screen and starting it are separate moments. The callback marks the second one,
    // so a test can tell a screen that was merely built from one that really started.
    explicit ScreenRoot(std::function<void()> start) : _start(std::move(start)) {}

protected:
    void Start() override { _start(); }

private:
    std::function<void()> _start;
};

}  // namespace

// Members are declared in order of dependence: folder, helper, saves, context, then the runtime
// whose screens use the context. The runtime is therefore destroyed before what its screens refer
// to.
class GameManagerTest : public ::testing::Test {
protected:
    // Optional so that a test can drop the pinned date and pin another one to move to the next
    // day.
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
    shell::ScreenContext context{{&records, &progress, &favourites, &player, &playlists},
                                 nullptr,
                                 {nullptr, &urls, &reachability, &probe,
                                  []() -> std::unique_ptr<platform::ReviewClient> {
                                      // Each client made here fails its request with the same
                                      // error, so the review flow ends in its fallback.
                                      auto review = std::make_unique<mocks::ImmediateReviewClient>();
                                      review->requestError = QStringLiteral("PLAY_STORE_NOT_FOUND");
                                      return review;
                                  }},
                                 {}};
    engine::Runtime runtime;
    // This and the element pointers below are filled in by the screen factories and owned by the
    // screens. They must not be used once their screen is unloaded; `menuButtonElement` stays null
    // until the menu is built.
    GameManager* manager = nullptr;
    shell::LoadScreen* loadScreen = nullptr;
    Element* dimmer = nullptr;
    shell::ModalWindow* modalWindow = nullptr;
    Element* menuButtonElement = nullptr;
    // Counts runs of the game factory, while `startedWith` grows when a game root starts. A game
    // dropped between the two raises this count alone.
    int gameBuilds = 0;
    int menuStarts = 0;
    // The game screen's playlist when its root started.
    QStringList startedWith;

    Navigator& Nav() { return context.GetNavigator(); }
    shell::Dialogs& Dialogs() { return context.GetDialogs(); }
    Element* Window(const QString& name) { return Dialogs().Window(name)->GetElement(); }

    // Registers the three screens and loads the core one. The factories run later, when the
    // navigator or a test asks for the screen, and capture the fixture to hand their elements back
    // to it.
    void SetUp() override {
        // Without this the probe could answer during the frames below, and tests would no longer
        // begin in the waiting state.
        probe.holding = true;
        runtime.Scenes().Register(
            Navigator::CORE_SCENE,
            {[this](engine::Scene& scene) -> engine::Behaviour* {
                 Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
                 // Elements begin hidden unless asked otherwise; on the core screen the load
                 // screen is the one made active.
                 auto element = [](const char* name, Element* parent, bool active = false) {
                     Element* e = Element::Create(QString::fromLatin1(name), parent);
                     e->SetActive(active);
                     return e;
                 };
                 Element* load = element("LoadScreen", canvas, true);
                 Element* bar = element("Bar", load);
                 loadScreen = load->AddComponent<shell::LoadScreen>(
                     bar, bar->AddComponent<engine::ui::Image>(), bar->AddComponent<engine::ui::Label>());
                 dimmer = element("Dimmer", canvas);
                 // The window's name doubles as its title, and it gets a real close button, so
                 // that tests can close it the way a player does.
                 for (const QString& name :
                      {shell::windows::STATS, shell::windows::STREAK, shell::windows::CREDITS,
                       shell::windows::HOW_TO_PLAY, shell::windows::REVIEW}) {
                     Element* window = element(qPrintable(name), canvas);
                     context.GetDialogs().AddWindow(window->AddComponent<shell::ShellWindow>(
                         shell::ShellWindow::Info{name, name, QStringLiteral("Close"), {}},
                         Element::Create(QStringLiteral("Close"), window)
                             ->AddComponent<engine::ui::Button>()));
                 }
                 Element* dialog = element("ModalWindow", canvas);
                 shell::ModalWindow::Layout window;
                 window.titleText =
                     Element::Create(QStringLiteral("T"), dialog)->AddComponent<engine::ui::Label>();
                 window.bodyText =
                     Element::Create(QStringLiteral("B"), dialog)->AddComponent<engine::ui::Label>();
                 window.confirmButton =
                     Element::Create(QStringLiteral("C"), dialog)->AddComponent<engine::ui::Button>();
                 // The caption shares the button's element, so both are shown and hidden together.
                 window.confirmButtonText =
                     window.confirmButton->GetElement()->AddComponent<engine::ui::Label>();
                 window.closeButton =
                     Element::Create(QStringLiteral("X"), dialog)->AddComponent<engine::ui::Button>();
                 modalWindow = dialog->AddComponent<shell::ModalWindow>(window);
                 // Dialogs and navigator are bound before the manager is added, so whatever the
                 // manager does with the context finds its screen parts in place.
                 context.GetDialogs().Bind(dimmer, modalWindow);
                 context.GetNavigator().Bind(canvas->AddComponent<shell::NavigatorHost>(), loadScreen);
                 manager = canvas->AddComponent<GameManager>(context);
                 return manager;
             },
             {},
             100});
        runtime.Scenes().Register(Navigator::MENU_SCENE, {[this](engine::Scene& scene) -> engine::Behaviour* {
                                      Element* canvas = Element::CreateRoot(Navigator::MENU_SCENE, &scene);
                                      canvas->AddComponent<shell::CanvasRegister>(context);
                                      menuButtonElement = Element::Create(QStringLiteral("Button"), canvas);
                                      menuButtonElement->AddComponent<engine::ui::Button>();
                                      return canvas->AddComponent<ScreenRoot>([this] { ++menuStarts; });
                                  }});
        runtime.Scenes().Register(
            Navigator::GAME_SCENE,
            {[this](engine::Scene& scene) -> engine::Behaviour* {
                 ++gameBuilds;
                 Element* canvas = Element::CreateRoot(Navigator::GAME_SCENE, &scene);
                 // Reads the playlist at start, not at build: a request may change between the
                 // two, and what matters is what the game would play.
                 return canvas->AddComponent<ScreenRoot>([this] { startedWith << Nav().PlaylistId(); });
             },
             {},
             10});
        // Loading is a routine, so it needs frames to get through.
        runtime.Loop().Start(runtime.Scenes().Load(Navigator::CORE_SCENE));
        Frames(2);
        // A fatal failure here keeps the test body from running with null pointers.
        ASSERT_NE(manager, nullptr);
    }

    void Frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(dt);
    }
    // Lets the held probe succeed and gives start-up three frames to load the menu. The load
    // screen is still up afterwards, so tests that need the menu's input call `LoadingComplete`
    // themselves. A new player also gets the How to Play window.
    void Boot() {
        probe.answer = true;
        probe.Release();
        Frames(3);
    }
    QStringList Loaded() {
        QStringList names;
        for (engine::Scene* scene : runtime.Scenes().GetLoaded()) names << scene->GetName();
        return names;
    }
    // Empty while no dialog is up: a hidden dialog has priority -1, and its label may still hold
    // the last title.
    QString DialogTitle() const {
        return modalWindow->Priority() >= 0 ? modalWindow->TitleText()->GetText() : QString();
    }
    static MusicData::PlaylistPtr Playlist(const char* id) {
        auto playlist = std::make_shared<MusicData::Playlist>();
        playlist->id = QString::fromLatin1(id);
        return playlist;
    }
};

TEST_F(GameManagerTest, ConnectionDialog_ComesFiveSecondsAfterStart_ThenEveryFifteen_UntilAProbeAnswers) {
    int shown = 0;
    QList<double> times;
    // 400 frames of 0.1 s make 40 seconds: room for the dialogs at 5, 20 and 35, but not for the
    // one due at 50.
    for (int frame = 0; frame < 40 * 10; ++frame) {
        Frames(1, 0.1);
        if (DialogTitle() == QStringLiteral("No Internet Connection")) {
            times << runtime.Loop().Time();
            ++shown;
            // Closed at once, so that the next frame does not count the same dialog again.
            Dialogs().ShowModalWindow(false);
        }
    }
    ASSERT_EQ(shown, 3);
    // "Exceeds": within a frame or two of 0.1 s after each mark.
    EXPECT_NEAR(times[0], 5.0, 0.5);
    EXPECT_NEAR(times[1], 20.0, 0.5);
    EXPECT_NEAR(times[2], 35.0, 0.5);
    // One probe from start-up and one for each of the three dialogs.
    EXPECT_EQ(probe.starts, 4);  // a new probe with each dialog
    EXPECT_EQ(Loaded(), QStringList{"Core"});

    probe.answer = false;
    probe.Release();  // no answer yet: still waiting
    Frames(2);
    EXPECT_EQ(Loaded(), QStringList{"Core"});
    Dialogs().ShowModalWindow(false);
    probe.starts = 0;
    // Twenty seconds, longer than the fifteen between dialogs, so a new probe is under way after
    // the failed one.
    Frames(200, 0.1);
    probe.answer = true;
    probe.Release();
    Frames(3);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
    EXPECT_TRUE(Window(shell::windows::HOW_TO_PLAY)->IsActiveSelf());  // a new player
    EXPECT_TRUE(dimmer->IsActiveSelf());
}

TEST_F(GameManagerTest, NoReachabilityAtStart_ShowsTheConnectionDialogAtOnce) {
    // A fresh start with the device offline.
    runtime.Scenes().Register(QStringLiteral("Other"),
                              {[](engine::Scene&) -> engine::Behaviour* { return nullptr; }});
    reachability.reachable = false;
    // Ends the start-up begun in `SetUp`, which saw a reachable network, so that only the one
    // started next is at work.
    manager->StopAllRoutines();
    manager->StartRoutine(manager->StartUp());
    // No frame was stepped: the routine must get as far as the dialog within the call that starts
    // it.
    EXPECT_EQ(DialogTitle(), QStringLiteral("No Internet Connection"));
    EXPECT_EQ(modalWindow->ConfirmButtonText()->GetText(), QStringLiteral("Try Again"));
    // Without a close button, trying again is the one way on.
    EXPECT_FALSE(modalWindow->CloseButton()->GetElement()->IsActiveSelf());
}

TEST_F(GameManagerTest, AGame_KeepsCoreAndMenu_HidesTheMenu_AndTheWayBackUnloadsOnlyTheGame) {
    Boot();
    Nav().LoadGame(Playlist("pl.a"));
    Frames(3);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu", "Game"}));
    EXPECT_EQ(Nav().PlaylistId(), QStringLiteral("pl.a"));
    // The pointer can be kept across the game because the menu is only hidden, never unloaded; the
    // same element is checked again after the return.
    Element* menu = runtime.Scenes().FindLoaded(Navigator::MENU_SCENE)->GetRoots().first();
    EXPECT_FALSE(menu->IsActiveSelf());
    EXPECT_TRUE(loadScreen->IsShown());

    Nav().LoadMenu();
    Frames(3);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
    EXPECT_TRUE(menu->IsActiveSelf());
    EXPECT_EQ(Nav().PlaylistId(), QStringLiteral(""));

    Nav().UpdateLoadProgress(3, 8);
    // 3 of 8 is 0.375, exact in binary.
    EXPECT_DOUBLE_EQ(loadScreen->BarFill()->GetFillAmount(), 0.375);
    EXPECT_EQ(loadScreen->BarText()->GetText(), QStringLiteral("3 / 8"));
    EXPECT_TRUE(loadScreen->Bar()->IsActiveSelf());
    Nav().LoadingComplete();
    EXPECT_FALSE(loadScreen->IsShown());
}

TEST_F(GameManagerTest, ReviewWindow_OnReturningToTheMenu_After7AndEvery15FinishedGames) {
    struct Case {
        int finished;
        bool reviewed;
        bool shown;
    };
    // The window is due at 7 and at multiples of 15. The neighbours 8 and 14 and the zero at the
    // beginning must not count, and 45 would be due but for the review already given.
    const Case cases[] = {{0, false, false}, {7, false, true},  {8, false, false}, {14, false, false},
                          {15, false, true}, {30, false, true}, {45, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finished);
        Saves::PlayerData& data = player.Get();
        data.GamesFinished = c.finished;
        data.HasReviewed = c.reviewed;
        // Hides what the previous case may have opened; otherwise 8 would find the window of 7
        // still up.
        Dialogs().ShowWindow(shell::windows::REVIEW, false);
        Nav().LoadMenu();
        // Checked without a frame, so `LoadMenu` itself has to decide about the window.
        EXPECT_EQ(Window(shell::windows::REVIEW)->IsActiveSelf(), c.shown);
    }
}

TEST_F(GameManagerTest, ANewDay_SeenOnRegainingFocus_RedrawsTheViewsOnce) {
    Boot();
    Nav().LoadingComplete();
    Dialogs().ShowWindow(shell::windows::HOW_TO_PLAY, false);  // seen: the statistics below need not wait
    // Activity on 7 March, saved before the date moves on to the 8th.
    player.UpdateGamesStarted();
    progress.Update(Saves::RecordData(1));
    int refreshes = 0;
    auto refresh = context.OnUIRefresh.Subscribe([&] { ++refreshes; });
    clock.reset();
    clock.emplace(QDate(2025, 3, 8));
    // Focus has to be lost first for the next line to count as regaining it.
    runtime.SetApplicationFocus(false);
    runtime.SetApplicationFocus(true);
    EXPECT_EQ(refreshes, 1);
    Dialogs().ShowWindow(shell::windows::STATS, true);  // a window runs the check too: nothing new
    // Still one: the first check has already taken in the new day, so the second finds the same
    // date.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(Window(shell::windows::STATS)->IsActiveSelf() && dimmer->IsActiveSelf());
}

TEST_F(GameManagerTest, AFailedReviewFlow_IsLogged_AndOpensTheStorePage) {
    testsupport::LogCapture capture;
    manager->TryShowReview();
    Frames(2);
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("Review Error - RequestReviewFlow: PLAY_STORE_NOT_FOUND")));
    // The logged error alone would leave the player with nothing, so the store page must open as
    // well.
    EXPECT_EQ(urls.urls, QList<QUrl>{platform::Settings().StorePageUrl()});
}

TEST_F(GameManagerTest, AnErrorCaughtByTheEngine_ComesUpAsTheErrorDialog) {
    // Sits on the core screen, where clicks are accepted even while the load screen is up, as it
    // is here without `Boot`.
    auto* button =
        Element::CreateRoot(QStringLiteral("b"), runtime.Scenes().FindLoaded(Navigator::CORE_SCENE))
            ->AddComponent<engine::ui::Button>();
    auto handler = button->OnClicked.Subscribe(
        [] { throw std::runtime_error("Could not write Player.json: No space left on device"); });
    // The handler's exception must not leave this call. The engine catches it, and its text
    // becomes the body of the dialog, with no frame in between.
    button->click();
    EXPECT_EQ(DialogTitle(), QStringLiteral("Something Went Wrong"));
    EXPECT_EQ(modalWindow->BodyText()->GetText(),
              QStringLiteral("Could not write Player.json: No space left on device"));
}

TEST_F(GameManagerTest, TwoRequestsInOneFrame_OpenOneGame_TheLatest) {
    Boot();
    Nav().LoadingComplete();
    Nav().LoadGame(Playlist("pl.a"));
    Nav().LoadGame(Playlist("pl.b"));
    Frames(5);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu", "Game"}));
    // The first request is replaced before its screen is built, so one build is enough for two
    // requests.
    EXPECT_EQ(gameBuilds, 1);
    EXPECT_EQ(startedWith, QStringList{"pl.b"});
    // The navigator must be idle again, or later requests would still be taken as part of this
    // change.
    EXPECT_FALSE(Nav().IsChanging());
}

TEST_F(GameManagerTest, PlayAgainThenBackInOneFrame_EndsOnTheMenu_AndNoGameStartsWithoutItsPlaylist) {
    Boot();
    Nav().LoadGame(Playlist("pl.a"));
    Frames(5);
    ASSERT_EQ(startedWith, QStringList{"pl.a"});

    Nav().PlayAgain();
    Nav().LoadMenu();
    Frames(5);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
    // The replay was overtaken in the same frame, so no second game was even built.
    EXPECT_EQ(gameBuilds, 1);
    EXPECT_EQ(startedWith, QStringList{"pl.a"});
    EXPECT_TRUE(runtime.Scenes().FindLoaded(Navigator::MENU_SCENE)->GetRoots().first()->IsActiveSelf());

    // Back while a new game has been built but has not started yet: it goes before it starts.
    Nav().LoadGame(Playlist("pl.b"));
    while (gameBuilds < 2) Frames(1);
    // The loop above stops right after the factory has run, the one moment when the game exists
    // but its root has not started.
    Nav().LoadMenu();
    Frames(5);
    EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
    // Going back clears the playlist. Had the built game still started, an empty entry would
    // follow `pl.a`.
    EXPECT_EQ(startedWith, QStringList{"pl.a"}) << "no game screen started with an empty playlist";
    EXPECT_EQ(DialogTitle(), QString());
}

// Two presses queued behind one slow frame: the change that ends on a menu already there hides the load
// screen itself, and the next press reaches the menu.
TEST_F(GameManagerTest, BackTwiceOrACardAndBackInOneFrame_EndOnTheMenu_WithTheLoadScreenGone) {
    Boot();
    Nav().LoadingComplete();
    auto* menuButton = menuButtonElement->GetComponent<engine::ui::Button>();
    int presses = 0;
    auto pressed = menuButton->OnClicked.Subscribe([&] { ++presses; });
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"back twice",
         [&] {
             Nav().LoadMenu();
             Nav().LoadMenu();
         }},
        {"a card and back",
         [&] {
             Nav().LoadGame(Playlist("pl.b"));
             Nav().LoadMenu();
         }},
        {"play again and back",
         [&] {
             Nav().PlayAgain();
             Nav().LoadMenu();
         }},
    };
    for (const auto& [name, presses2] : cases) {
        SCOPED_TRACE(name);
        Nav().LoadGame(Playlist("pl.a"));
        Frames(5);
        Nav().LoadingComplete();
        ASSERT_FALSE(loadScreen->IsShown());
        presses2();
        Frames(60);
        EXPECT_FALSE(loadScreen->IsShown());
        EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
        const int before = presses;
        menuButton->click();
        EXPECT_EQ(presses, before + 1) << "a press reaches the menu";
    }
}

// Every pair of requests in one frame, and with a frame between them (the second during the first's change),
// from the menu and from a game: the latest request's screen ends up shown, alone, with the load screen gone
// once that screen is ready, and the menu takes presses again.
TEST_F(GameManagerTest, EveryPairOfRequests_EndsOnTheLatestsScreen_WithTheLoadScreenGone) {
    Boot();
    Nav().LoadingComplete();
    auto* menuButton = menuButtonElement->GetComponent<engine::ui::Button>();
    int presses = 0;
    auto pressed = menuButton->OnClicked.Subscribe([&] { ++presses; });
    enum class Request { Menu, GameA, GameB, PlayAgain };
    const Request requests[] = {Request::Menu, Request::GameA, Request::GameB, Request::PlayAgain};
    const char* names[] = {"menu", "game a", "game b", "play again"};
    auto make = [&](Request request) {
        switch (request) {
            case Request::Menu:
                Nav().LoadMenu();
                break;
            case Request::GameA:
                Nav().LoadGame(Playlist("pl.a"));
                break;
            case Request::GameB:
                Nav().LoadGame(Playlist("pl.b"));
                break;
            case Request::PlayAgain:
                Nav().PlayAgain();
                break;
        }
    };
    for (const bool fromGame : {false, true}) {
        for (const int gap : {0, 1}) {
            for (const Request first : requests) {
                for (const Request second : requests) {
                    SCOPED_TRACE(
                        QStringLiteral("%1: %2 then %3, %4 frame(s) apart")
                            .arg(fromGame ? QStringLiteral("from a game") : QStringLiteral("from the menu"))
                            .arg(QLatin1String(names[static_cast<int>(first)]),
                                 QLatin1String(names[static_cast<int>(second)]))
                            .arg(gap)
                            .toStdString());
                    // Where it starts.
                    if (fromGame) {
                        Nav().LoadGame(Playlist("pl.start"));
                    } else {
                        Nav().LoadMenu();
                    }
                    Frames(5);
                    Nav().LoadingComplete();
                    ASSERT_FALSE(loadScreen->IsShown());
                    startedWith.clear();
                    // What the game in front is when each request is made.
                    QString current = Nav().PlaylistId();
                    QString expected;
                    for (const Request request : {first, second}) {
                        if (request == Request::Menu) current.clear();
                        if (request == Request::GameA) current = QStringLiteral("pl.a");
                        if (request == Request::GameB) current = QStringLiteral("pl.b");
                        expected = request == Request::Menu || current.isEmpty() ? QString() : current;
                    }
                    make(first);
                    Frames(gap);
                    make(second);
                    Frames(10);
                    // The game says it is ready once its track has come.
                    if (!expected.isEmpty()) Nav().LoadingComplete();
                    Frames(1);

                    EXPECT_FALSE(loadScreen->IsShown());
                    EXPECT_FALSE(Nav().IsChanging());
                    if (expected.isEmpty()) {
                        EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu"}));
                        const int before = presses;
                        menuButton->click();
                        EXPECT_EQ(presses, before + 1) << "a press reaches the menu";
                    } else {
                        EXPECT_EQ(Loaded(), (QStringList{"Core", "MainMenu", "Game"}));
                        ASSERT_FALSE(startedWith.isEmpty());
                        EXPECT_EQ(startedWith.last(), expected);
                    }
                }
            }
        }
    }
}

// A screen on its way out that reports ready does not take the load screen away from the one coming.
TEST_F(GameManagerTest, AReadyReportDuringAChange_FromTheScreenGoing_LeavesTheLoadScreenUp) {
    Boot();
    Nav().LoadingComplete();
    Nav().LoadGame(Playlist("pl.a"));
    Nav().LoadingComplete();
    Frames(5);
    EXPECT_TRUE(loadScreen->IsShown()) << "the game has not said it is ready";
    Nav().LoadingComplete();
    EXPECT_FALSE(loadScreen->IsShown());
}

TEST_F(GameManagerTest, WhileTheLoadScreenIsUp_InputReachesOnlyTheCoreScreen_FromTheNextFrame) {
    Boot();
    Nav().LoadingComplete();
    auto* menuButton = menuButtonElement->GetComponent<engine::ui::Button>();
    // Goes up only for clicks that get through to the menu.
    int presses = 0;
    auto pressed = menuButton->OnClicked.Subscribe([&] { ++presses; });

    Nav().LoadGame(Playlist("pl.a"));
    menuButton->click();  // the same frame: aimed at what was drawn
    EXPECT_EQ(presses, 1);
    // The block takes hold with this frame; the same click that counted above is now ignored.
    Frames(1);
    menuButton->click();
    EXPECT_EQ(presses, 1);
    Dialogs().ShowModalWindow(QStringLiteral("T"), QStringLiteral("B"), nullptr, true, QString(), 0);
    modalWindow->CloseButton()->click();
    EXPECT_FALSE(Dialogs().IsModalWindowShown()) << "the dialog over the load screen still takes input";

    // Lets the game finish loading. The load screen then goes down, comes up again for the way
    // back and goes down once more, after which the menu must take input again.
    Frames(4);
    Nav().LoadingComplete();
    Nav().LoadMenu();
    Frames(4);
    Nav().LoadingComplete();
    menuButton->click();
    EXPECT_EQ(presses, 2);
}

TEST_F(GameManagerTest, TheDimmer_StaysUnderWhateverIsStillOpen) {
    Dialogs().ShowWindow(shell::windows::STATS, true);
    // The window steps back for the dialog, so closing the dialog has to bring the window back and
    // keep the dimmer on.
    Dialogs().ShowModalWindow(QStringLiteral("T"), QStringLiteral("B"), nullptr, true, QString(), 0);
    modalWindow->CloseButton()->click();
    EXPECT_TRUE(dimmer->IsActiveSelf()) << "the statistics window is still open";
    Dialogs().Window(shell::windows::STATS)->CloseButton()->click();
    EXPECT_FALSE(dimmer->IsActiveSelf());
}

TEST_F(GameManagerTest, AStaleConnectionDialog_ClosesWhenTheNetworkAnswers_AndHowToPlayOpensAlone) {
    // 60 steps of 0.1 s lie between the first dialog at 5 and the second at 20.
    Frames(60, 0.1);  // offline for six seconds: the dialog came at five
    ASSERT_EQ(DialogTitle(), QStringLiteral("No Internet Connection"));
    Boot();
    EXPECT_EQ(DialogTitle(), QString()) << "the dialog outlived the outage";
    EXPECT_TRUE(Dialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
    EXPECT_TRUE(dimmer->IsActiveSelf());
    Dialogs().Window(shell::windows::HOW_TO_PLAY)->CloseButton()->click();
    EXPECT_FALSE(dimmer->IsActiveSelf());
}

// One thing at a time over the dimmer: windows wait for the dialog and for each other.
TEST_F(GameManagerTest, OneDialogOrWindowAtATime_TheOthersWaitTheirTurn_UnderOneDimmer) {
    using namespace shell::windows;
    const QStringList names{STATS, STREAK, CREDITS, HOW_TO_PLAY, REVIEW};
    // What is on screen over the dimmer: the dialog's title or the window's name; empty for nothing.
    auto open = [&]() -> QStringList {
        // Collects everything that is open, so comparing with a list of one name also proves that
        // nothing else is showing. Each call checks the dimmer too: it is on exactly when the list
        // is not empty.
        QStringList shown;
        if (Dialogs().IsModalWindowShown()) shown << DialogTitle();
        for (const QString& name : names) {
            if (Dialogs().IsWindowShown(name)) shown << name;
        }
        EXPECT_EQ(dimmer->IsActiveSelf(), !shown.isEmpty());
        return shown;
    };
    auto close = [&](const QString& name) { Dialogs().Window(name)->CloseButton()->click(); };

    // A request that failed before the network answered: its dialog is not stale, How to Play waits.
    Dialogs().ShowModalWindow(
        QStringLiteral("Error!"), QStringLiteral("B"), [] {}, false, QStringLiteral("Retry"), 99);
    Boot();
    EXPECT_EQ(open(), QStringList{"Error!"});
    EXPECT_TRUE(Dialogs().IsWindowWaiting(HOW_TO_PLAY));
    // Confirming closes the dialog before its action runs; the action is empty, so the waiting
    // window takes the free place.
    modalWindow->ConfirmButton()->click();
    EXPECT_EQ(open(), QStringList{HOW_TO_PLAY});

    // A dialog over the open window: the window steps back and returns when the dialog closes.
    Dialogs().ShowError(QStringLiteral("Could not write Player.json"));
    EXPECT_EQ(open(), QStringList{"Something Went Wrong"});
    modalWindow->CloseButton()->click();
    EXPECT_EQ(open(), QStringList{HOW_TO_PLAY});

    // Windows queue in the order asked; one closed while it waits leaves the queue.
    Dialogs().ShowWindow(STATS, true);
    Dialogs().ShowWindow(REVIEW, true);
    // Asking again for a window that already waits must not queue it twice: the single withdrawal
    // below has to remove it completely.
    Dialogs().ShowWindow(STATS, true);
    EXPECT_EQ(open(), QStringList{HOW_TO_PLAY});
    Dialogs().ShowWindow(STATS, false);
    close(HOW_TO_PLAY);
    // The statistics were asked for first but have left the queue, so the review window is next.
    EXPECT_EQ(open(), QStringList{REVIEW});
    Dialogs().ShowConnectionIssueWindow();
    EXPECT_EQ(open(), QStringList{"No Internet Connection"});
    modalWindow->ConfirmButton()->click();
    // The window that stepped back for the connection dialog returns.
    EXPECT_EQ(open(), QStringList{REVIEW});
    close(REVIEW);
    EXPECT_EQ(open(), QStringList());
    EXPECT_FALSE(Dialogs().IsWindowWaiting(STATS));
}

TEST_F(GameManagerTest, ALateCallback_OnceTheCoreScreenIsGone_OrAfterQuit_DoesNothing) {
    testsupport::LogCapture log;
    // From here on the fixture's pointers into the core screen are stale, so the test goes only
    // through the context, which outlives the screens.
    auto unload = runtime.Scenes().Unload(runtime.Scenes().FindLoaded(Navigator::CORE_SCENE));
    runtime.Loop().Start(std::move(unload));
    Frames(2);
    ASSERT_TRUE(Loaded().isEmpty());

    // What a reply arriving now would do: nothing of the core screen is there to be touched.
    Nav().LoadGame(Playlist("pl.a"));
    Nav().LoadingComplete();
    Nav().UpdateLoadProgress(1, 2);
    Dialogs().ShowConnectionIssueWindow();
    Dialogs().ShowWindow(shell::windows::STATS, true);
    EXPECT_EQ(context.GetMusicManager(), nullptr);
    Frames(3);
    EXPECT_TRUE(Loaded().isEmpty());
    // A lower bound, because not each of the calls above has to warn.
    EXPECT_GE(log.Count(testsupport::LogLevel::Warning), 3);

    // Quitting is the second way for a callback to come too late: a navigation request must not
    // load a screen into the ended runtime.
    runtime.Quit();
    Nav().LoadMenu();
    Frames(2);
    EXPECT_TRUE(Loaded().isEmpty());
}
