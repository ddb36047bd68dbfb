/*
 * Runs each pair of screen and window size as one parameterised case against a single App that
 * lives for the whole suite. A case first has the app driven to its state, then resizes the
 * window, then settles and scrolls it, and only then takes the picture, compares the background
 * colour and walks the items. The app remembers the state it was left in and the playlists it has
 * opened, so each case starts from what earlier ones did. Helpers report trouble through fatal
 * assertions, which leave only the function they are in, so each call to one that can fail is
 * wrapped to stop its caller too.
 */
#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "appplugins.h"
#include "apptestbed.h"
#include "appwindow.h"
#include "catalogueserverprocess.h"
#include "colour/themes.h"
#include "devicedoubles.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "layoutwalk.h"
#include "platform/networktransport.h"
#include "qmlwarnings.h"
#include "scopedclock.h"
#include "testdata.h"

#include <QtQuickTest/quicktest.h>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

// Every state of the app's window that a player meets in the first hour, at a small phone, a phone, a laptop
// and a large desktop, walked for controls over each other, texts cut without an ellipsis and controls off
// the window (tests/support/layoutwalk.h). Each state and size leaves its screenshot,
// layout-<state>-<w>x<h>.png. One app, on the local catalogue, serves every case: a case drives it from
// wherever the last one left it.
namespace {

using testsupport::FindItem;
using testsupport::TypeText;

// The server is started with this token and the app is given the same one, so both sides must keep
// using this constant.
const QString TOKEN = QStringLiteral("layout-token");
// Playlists of this many tracks or fewer open with a warning dialog: the game states use longer ones.
constexpr int HEADS_UP_TRACKS = 20;

// Some states share a screen. HomeEnd and SettingsEnd are reached exactly as Home and Settings
// are, and differ only in where Arrange scrolls them. A new state needs a name in Name, a branch
// in Reach, a place in the list at the end of the file and, if it isn't drawn in the standard
// theme, a case in ThemeOf.
enum class State {
    Home,
    HomeEnd,
    HowToPlay,
    Dialog,
    Stats,
    StatsToday,
    Streak,
    Credits,
    Review,
    GameStart,
    Suggestions,
    TwoGuesses,
    Won,
    Lost,
    Settings,
    SettingsEnd,
    Faq,
    // The home and game screens in the other two themes.
    PremiumHome,
    PremiumGame,
    LifetimeHome,
    LifetimeGame,
};

// These names end up in screenshot file names and in test names, so two states must not share one:
// the pictures would overwrite each other and the test names would clash.
const char* Name(State state) {
    switch (state) {
        case State::Home:
            return "home";
        case State::HomeEnd:
            return "home-end";
        case State::HowToPlay:
            return "how-to-play";
        case State::Dialog:
            return "dialog";
        case State::Stats:
            return "stats";
        case State::StatsToday:
            return "stats-today";
        case State::Streak:
            return "streak";
        case State::Credits:
            return "credits";
        case State::Review:
            return "review";
        case State::GameStart:
            return "game-start";
        case State::Suggestions:
            return "game-suggestions";
        case State::TwoGuesses:
            return "game-two-guesses";
        case State::Won:
            return "game-won";
        case State::Lost:
            return "game-lost";
        case State::Settings:
            return "settings";
        case State::SettingsEnd:
            return "settings-end";
        case State::Faq:
            return "faq";
        case State::PremiumHome:
            return "premium-home";
        case State::PremiumGame:
            return "premium-game";
        case State::LifetimeHome:
            return "lifetime-home";
        case State::LifetimeGame:
            return "lifetime-game";
    }
    return "";
}

// A view's control as QML reaches it: by its property.
template <typename T>
T* View(const QObject* view, const char* name) {
    // An unknown property, or one of another type, gives null here rather than an error, so a
    // renamed QML property shows up only where the result is checked.
    return view->property(name).value<T*>();
}
// Clicks the control itself instead of sending a mouse event, so no screen position is needed.
void Press(const QObject* view, const char* button) {
    engine::ui::Button* control = View<engine::ui::Button>(view, button);
    ASSERT_NE(control, nullptr) << button;
    control->click();
}

// What the app below is made with, made before it: a pinned day (the day picks the tracks, and their names
// are what the texts must fit), recording share and link doubles and a player that answers at once.
struct AppDoubles {
    // App lists this struct before AppWindow among its bases, so these members exist before the
    // window is built from them and outlive it on the way down. As members of App they would be
    // made too late.
    testsupport::ScopedClock clock{QDate(2025, 3, 14), QTime(10, 0)};
    mocks::RecordingShare share;
    mocks::RecordingUrlOpener urls;
    std::shared_ptr<testsupport::ScriptedAudioPlayer::State> audio =
        std::make_shared<testsupport::ScriptedAudioPlayer::State>();
};

// The app as main() makes it, on the local catalogue and the doubles above.
class App : public AppDoubles, public testsupport::AppWindow {
public:
    // The share and link doubles are passed by address and stay owned by AppDoubles. The audio
    // state is a shared pointer copied into the factory, so every player the factory makes works
    // on the same state.
    App(const QString& folder, const QString& server)
        : AppWindow(
              folder, server,
              {.token = TOKEN,
               .devices = {.share = &share, .urls = &urls},
               .audio = [state = audio] { return std::make_unique<testsupport::ScriptedAudioPlayer>(state); },
               .configure = [this](app::CoreServices&) { SeedCharts(stores); }}) {}

    // Games of earlier days and of today, so that the charts have bars of every height to lay out.
    static void SeedCharts(app::Stores& stores) {
        // The uneven counts are deliberate: a 0 stands near a 12, so an empty bar and the tallest
        // one are laid out in the same chart.
        Saves::RecordData earlier;
        earlier.Results = {3, 12, 8, 4, 2, 0, 2};
        stores.records.Update(QStringLiteral("pl.earlier"), earlier);
        Saves::RecordData today;
        today.Results = {0, 1, 1, 0, 0, 0, 1};
        stores.dailyProgress.Update(today);
    }

    // Up, with the menu filled and How to Play over it (a new player's first screen).
    void Boot() {
        // The order follows start-up: the window is exposed, the loading screen goes, then the
        // playlist cards arrive. Recording HowToPlay at the end lets Reach return at once when
        // that is the first state asked for, and tells it to do the work for any other.
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shell.Core() && !shell.Core()->loadScreen->IsShown(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Menu() && Menu()->home->Cards()->Count() > 0; }, 10000));
        _state = State::HowToPlay;
    }

    // The theme the state is drawn in.
    static Theme ThemeOf(State state) {
        // Reach uses this to decide whether to switch theme, and the test uses it to look up the
        // expected background, so a state missing here is both driven and checked as Standard.
        switch (state) {
            case State::PremiumHome:
            case State::PremiumGame:
                return Theme::Premium;
            case State::LifetimeHome:
            case State::LifetimeGame:
                return Theme::Lifetime;
            default:
                return Theme::Standard;
        }
    }

    // Drives the app to `state` from wherever it is.
    void Reach(State state) {
        // The state is forgotten before anything moves and stored again only at the end. If a step
        // fails halfway, the next case finds no known state and drives the app afresh instead of
        // trusting a screen that was never reached.
        if (_state == state) return;
        _state.reset();
        // The theme comes first because choosing it goes through the settings, which leaves any
        // game in progress. Done after the switch below, it would undo the state just reached.
        if (stores.player.Get().Theme != ThemeOf(state)) {
            ASSERT_NO_FATAL_FAILURE(ChooseTheme(ThemeOf(state)));
        }
        switch (state) {
            case State::Home:
            case State::HomeEnd:
            case State::PremiumHome:
            case State::LifetimeHome:
                ASSERT_NO_FATAL_FAILURE(OnMenu());
                break;
            case State::Settings:
            case State::SettingsEnd:
                ASSERT_NO_FATAL_FAILURE(OnSettings());
                break;
            case State::Faq:
                ASSERT_NO_FATAL_FAILURE(OnSettings());
                // The questions open as a modal dialog, not as one of the named windows, hence the
                // different check.
                ASSERT_NO_FATAL_FAILURE(Press(Menu()->settings, "faqButton"));
                ASSERT_TRUE(Dialogs().IsModalWindowShown());
                break;
            case State::HowToPlay:
                ASSERT_NO_FATAL_FAILURE(OpenWindow(shell::windows::HOW_TO_PLAY));
                break;
            case State::Dialog:
                // The leaving-soon group's info: a title, a long body, Close and Confirm.
                ASSERT_NO_FATAL_FAILURE(OnMenu());
                ASSERT_NO_FATAL_FAILURE(Press(Menu()->home, "leavingSoonInfoButton"));
                ASSERT_TRUE(Dialogs().IsModalWindowShown());
                break;
            case State::Stats:
            case State::StatsToday:
                ASSERT_NO_FATAL_FAILURE(OpenWindow(shell::windows::STATS));
                // Both states open the same window, so Stats has to fold today's panel explicitly
                // in case it was left open.
                ASSERT_NO_FATAL_FAILURE(ExpandToday(state == State::StatsToday));
                break;
            case State::Streak:
                ASSERT_NO_FATAL_FAILURE(OpenWindow(shell::windows::STREAK));
                break;
            case State::Credits:
                ASSERT_NO_FATAL_FAILURE(OpenWindow(shell::windows::CREDITS));
                break;
            case State::Review:
                ASSERT_NO_FATAL_FAILURE(OpenWindow(shell::windows::REVIEW));
                break;
            case State::GameStart:
            case State::PremiumGame:
            case State::LifetimeGame:
                ASSERT_NO_FATAL_FAILURE(FreshGame());
                break;
            case State::Suggestions:
                // A single letter: the longest list the box opens.
                ASSERT_NO_FATAL_FAILURE(FreshGame());
                // The letter goes to the window and lands in whatever has the keyboard, which must
                // be the answer box. FreshGame leaves that box empty, so the search is for "a"
                // alone.
                TypeText(window, QStringLiteral("a"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return Game()->songSearch->Rows()->Count() > 0; }, 3000));
                break;
            case State::TwoGuesses:
                ASSERT_NO_FATAL_FAILURE(TwoGuesses());
                break;
            case State::Won:
                // A game already won is kept as it is. Otherwise the win comes as the third guess,
                // after a skip and a wrong pick, so the results have different kinds of guess to
                // show.
                if (!IsOver(true)) {
                    ASSERT_NO_FATAL_FAILURE(TwoGuesses());
                    ASSERT_NO_FATAL_FAILURE(Guess(*Game()->streamer->SelectedTrack()));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return Game()->controller->IsOver(); }, 3000));
                }
                break;
            case State::Lost:
                if (!IsOver(false)) {
                    ASSERT_NO_FATAL_FAILURE(FreshGame());
                    // Each skip is waited for before the next press, so that no press falls into
                    // the change from one guess to the next. After the first skip the count must
                    // be 1, after the second 2. The last skip may end the game without the count
                    // reaching GUESS_COUNT, so the end of the game is accepted as well.
                    for (int guess = 1; guess <= game::GameController::GUESS_COUNT; ++guess) {
                        ASSERT_NO_FATAL_FAILURE(Press(Game()->controller, "skipButton"));
                        ASSERT_TRUE(QTest::qWaitFor(
                            [&] {
                                return Game()->controller->CurrentGuess() == guess ||
                                       Game()->controller->IsOver();
                            },
                            3000));
                    }
                    ASSERT_TRUE(QTest::qWaitFor([&] { return Game()->controller->IsOver(); }, 3000));
                }
                break;
        }
        _state = state;
    }

    // What the state shows at this size, laid out, with the artwork that comes for it.
    void Arrange(State state) {
        // Waits for the layout that follows the resize, since the scroll range below is read from
        // it.
        ASSERT_NO_FATAL_FAILURE(WaitUntilStill());
        if (state == State::Home || state == State::HomeEnd || state == State::Settings ||
            state == State::SettingsEnd) {
            // List and grid views are flickables too, so they are ruled out: the page's own scroll
            // area is wanted, not a list inside it.
            QQuickItem* scroll = FindItem(window->contentItem(), [](QQuickItem* item) {
                return item->inherits("QQuickFlickable") && !item->inherits("QQuickItemView");
            });
            ASSERT_NE(scroll, nullptr);
            // The furthest scroll position is the content's height less the view's: 1500 of
            // content in a view of 600 ends at 900. In a view of 2000 the difference is negative,
            // and the clamp keeps the page at 0.
            const qreal end = std::max(0.0, scroll->property("contentHeight").toReal() - scroll->height());
            // The plain states are set to the top explicitly, because the page may still be
            // scrolled from an earlier case.
            scroll->setProperty("contentY",
                                state == State::HomeEnd || state == State::SettingsEnd ? end : 0.0);
            ASSERT_NO_FATAL_FAILURE(WaitUntilStill());
        }
    }

    shell::Dialogs& Dialogs() { return context.GetDialogs(); }
    // Looked up at each call, as the screens come and go with the scenes. The result is null while
    // the screen isn't there, and OnMenu relies on that to see that the game has gone.
    app::MenuScreen* Menu() { return runtime.Scenes().FindObjectOfType<app::MenuScreen>(); }
    app::GameScreen* Game() { return runtime.Scenes().FindObjectOfType<app::GameScreen>(); }

private:
    // Only windows that are shown get their close button clicked. The modal dialog is dismissed
    // apart from them, and a game underneath stays open.
    void CloseAll() {
        for (const QString& name :
             {shell::windows::HOW_TO_PLAY, shell::windows::STATS, shell::windows::STREAK,
              shell::windows::CREDITS, shell::windows::REVIEW}) {
            if (Dialogs().IsWindowShown(name)) Dialogs().Window(name)->CloseButton()->click();
        }
        if (Dialogs().IsModalWindowShown()) Dialogs().ShowModalWindow(false);
    }

    // Both conditions count: a screen can already be found while the navigator is still changing
    // or the loading screen still covers it.
    bool Settled() const {
        return !shell.Core()->loadScreen->IsShown() && !context.GetNavigator().IsChanging();
    }

    // Windows are closed first so that nothing lies over the game when its back button is pressed,
    // and again afterwards in case something is showing once the menu has returned.
    void OnMenu() {
        CloseAll();
        if (app::GameScreen* game = Game()) {
            ASSERT_NO_FATAL_FAILURE(Press(game->controller, "backButton"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Game() && Settled(); }, 10000));
            CloseAll();
        }
    }

    void OnSettings() {
        ASSERT_NO_FATAL_FAILURE(OnMenu());
        Menu()->bottomBar->SwapScreen(menu::BottomBar::Settings);
        ASSERT_TRUE(Menu()->settings->GetElement()->IsActiveInHierarchy());
    }

    // As a player would: its toggle in the settings, and back to the home screen.
    void ChooseTheme(Theme theme) {
        // The table is indexed by the theme's numeric value, so its order must follow the Theme
        // enum.
        ASSERT_NO_FATAL_FAILURE(OnSettings());
        const char* toggles[] = {"", "standardTheme", "premiumTheme", "lifetimeTheme"};
        auto* toggle = View<colour::ThemeToggle>(Menu()->settings, toggles[static_cast<int>(theme)]);
        ASSERT_NE(toggle, nullptr);
        toggle->GetToggle()->click();
        ASSERT_EQ(stores.player.Get().Theme, theme);
        // OnMenu doesn't change the bottom bar's tab, so this swap is what puts PremiumHome and
        // LifetimeHome on the home screen after the theme is chosen.
        Menu()->bottomBar->SwapScreen(menu::BottomBar::Main);
    }

    // Today's panel in the statistics window opened or closed, its animation over.
    void ExpandToday(bool expanded) {
        auto* view = qobject_cast<shell::StatsWindowView*>(Dialogs().Window(shell::windows::STATS)->View());
        ASSERT_NE(view, nullptr);
        // The header button toggles, so pressing it when the panel is already as wanted would turn
        // it the wrong way.
        if (view->today->IsExpanded() != expanded) {
            ASSERT_NO_FATAL_FAILURE(Press(view->today, "headerButton"));
        }
        auto* chart = View<engine::Element>(view->today, "expandedContainer");
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart->IsActiveSelf() == expanded; }, 3000));
    }

    void OpenWindow(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(OnMenu());
        Dialogs().ShowWindow(name, true);
        ASSERT_TRUE(Dialogs().IsWindowShown(name));
    }

    // A game counts as in play only once its data is there and the screen change is over, so the
    // key presses that follow reach a game that is ready for them.
    bool InPlay() {
        const app::GameScreen* game = Game();
        return game && game->controller->GameData() && !game->controller->IsOver() && Settled();
    }
    // The last guess decides between won and lost. After a game of skips only, IsOver(false) is
    // true and IsOver(true) false. With no game, an unfinished one or no guesses, both are false,
    // so the caller plays one.
    bool IsOver(bool won) {
        const app::GameScreen* game = Game();
        if (!game || !game->controller->IsOver() || !game->controller->GameData()) return false;
        const QList<Saves::GuessData>& guesses = game->controller->GameData()->GuessDatas;
        return !guesses.isEmpty() && (guesses.last().Status == GuessStatus::Correct) == won;
    }

    // Emptied as a player would: select all, delete.
    void ClearAnswer() {
        // The keys go to whatever has the focus, and reading the box back proves that they reached
        // it.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        ASSERT_TRUE(View<engine::ui::InputField>(Game()->songSearch, "inputField")
                        ->property("text")
                        .toString()
                        .isEmpty());
    }

    // A game with no guess made: this one, the same playlist again once it is over, or a playlist not
    // opened yet.
    void FreshGame() {
        // An untouched game is reused with its text cleared, so GameStart, Suggestions and
        // TwoGuesses in a row need only one playlist.
        if (InPlay() && Game()->controller->CurrentGuess() == 0) {
            ASSERT_NO_FATAL_FAILURE(ClearAnswer());
            return;
        }
        if (Game() && Game()->controller->IsOver()) {
            CloseAll();
            ASSERT_NO_FATAL_FAILURE(Press(Game()->controller, "playAgainButton"));
        } else {
            ASSERT_NO_FATAL_FAILURE(OnMenu());
            menu::Playlist* card = nullptr;
            // Takes the first card whose playlist is loaded, long enough and not yet used. A
            // length of 21 passes and 20 doesn't, and an unknown length counts as 0 and is passed
            // over. Ids are never taken out of the set, so each game abandoned midway uses up one
            // playlist of the catalogue.
            for (int i = 0; i < Menu()->home->Cards()->Count() && !card; ++i) {
                auto* candidate = qobject_cast<menu::Playlist*>(Menu()->home->Cards()->At(i));
                const MusicData::PlaylistPtr& playlist = candidate->PlaylistResponse();
                if (playlist && playlist->length().value_or(0) > HEADS_UP_TRACKS &&
                    !_opened.contains(playlist->id))
                    card = candidate;
            }
            ASSERT_NE(card, nullptr) << "no playlist left to open";
            _opened.insert(card->PlaylistResponse()->id);
            ASSERT_NO_FATAL_FAILURE(Press(card, "mainButton"));
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return InPlay() && Game()->controller->CurrentGuess() == 0; }, 10000));
        // A dialog over the game would spoil every state built on it, so the failure prints its
        // title to tell which one it was.
        ASSERT_FALSE(Dialogs().IsModalWindowShown())
            << shell.Core()->modalWindow->TitleText()->GetText().toStdString();
    }

    // A skip, then a wrong pick submitted.
    void TwoGuesses() {
        // Won comes through here as well, and picks up the two guesses already made instead of
        // playing them again.
        if (InPlay() && Game()->controller->CurrentGuess() == 2) {
            ASSERT_NO_FATAL_FAILURE(ClearAnswer());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(FreshGame());
        ASSERT_NO_FATAL_FAILURE(Press(Game()->controller, "skipButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Game()->controller->CurrentGuess() == 1; }, 3000));
        // Copied, because the comparison below still needs it after another call to the streamer.
        const MusicData::Track answer = *Game()->streamer->SelectedTrack();
        const QList<MusicData::Track> tracks = Game()->streamer->SearchTracks(QString(), 0);
        ASSERT_GE(tracks.size(), 2);
        // The first track serves as the wrong pick unless it is the answer, and then the second
        // does, which is why two tracks are required.
        ASSERT_NO_FATAL_FAILURE(Guess(tracks[0].id == answer.id ? tracks[1] : tracks[0]));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Game()->controller->CurrentGuess() == 2; }, 3000));
    }

    // Types the track's title, moves down to its row and presses Enter, which picks and submits it.
    void Guess(const MusicData::Track& track) {
        ASSERT_NO_FATAL_FAILURE(ClearAnswer());
        // Read before any key is sent, so that the wait at the end can tell that this guess was
        // counted.
        const int before = Game()->controller->CurrentGuess();
        TypeText(window, track.name);
        qsizetype row = -1;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<game::Suggestion*>& rows = Game()->songSearch->CurrentSuggestions();
                for (qsizetype i = 0; i < rows.size() && row < 0; ++i) {
                    // Compared with the track's full text and not just its title, since a search
                    // by title can list several tracks. The rows are read again on each poll until
                    // the match appears.
                    if (rows[i]->GetText() == track.ToString()) row = i;
                }
                return row >= 0;
            },
            3000))
            << track.ToString().toStdString();
        // The first Down highlights row 0, so row 2 takes three presses.
        for (qsizetype i = 0; i <= row; ++i) QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        // The end of the game is accepted too, as a winning or last guess may not raise the count.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Game()->controller->CurrentGuess() > before || Game()->controller->IsOver(); },
            3000));
    }

private:
    // Empty while the app is between states or after a failed drive.
    std::optional<State> _state;
    QSet<QString> _opened;
};

// A window's size, as the case's name shows it.
struct Size {
    int width;
    int height;
    QSize Qt() const { return {width, height}; }
};
using Case = std::tuple<State, Size>;

// GoogleTest finds these printers by the namespace of the argument's type, so they must stay
// beside Size and State.
void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << 'x' << size.height;
}

void PrintTo(State state, std::ostream* out) {
    *out << Name(state);
}

// "game_won_360x640"
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest allows only letters, digits and underscores in a parameterised test's name, so
    // the hyphens of Name are replaced here, while the screenshots keep them.
    const auto& [state, size] = info.param;
    return QString::fromLatin1(Name(state)).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString() +
           QStringLiteral("_%1x%2").arg(size.width).arg(size.height).toStdString();
}

}  // namespace

class Layout : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        // The warnings collector is made before the rest, so that it is already there when the app
        // starts, and is deleted last. The app goes before the server it talks to and the folder
        // it was given.
        warnings = new testsupport::QmlWarnings;
        folder = new QTemporaryDir;
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         {QStringLiteral("--developer-token"), TOKEN});
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
        delete server;
        server = nullptr;
        delete folder;
        folder = nullptr;
        delete warnings;
        warnings = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(server->Base().isEmpty());
        // Made by the first case that runs, whichever a filter leaves, and kept for the later
        // ones.
        if (!app) {
            app = new App(folder->path(), server->Base());
            ASSERT_NO_FATAL_FAILURE(app->Boot());
        }
        // The collector is shared by the suite, so each case notes where its own lines begin: with
        // 3 lines already there, NewWarnings starts at the fourth. The mark is set after Boot, so
        // start-up lines are not counted against the first case.
        _warned = warnings->Lines().size();
    }
    // What Qt warned during this case.
    QStringList NewWarnings() const { return warnings->Lines().mid(_warned); }

    static inline testsupport::QmlWarnings* warnings = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline testsupport::CatalogueServerProcess* server = nullptr;
    static inline App* app = nullptr;

private:
    qsizetype _warned = 0;
};

TEST_P(Layout, NoControlOverlapsAnotherOrIsCutOrOffTheWindow) {
    const auto& [state, size] = GetParam();
    ASSERT_NO_FATAL_FAILURE(app->Reach(state));
    // Named: clang cannot capture a structured binding.
    const QSize windowSize = size.Qt();
    // The app is driven at the previous case's size and resized afterwards, so a state must also
    // survive a change of size. Arrange has to come after this, because the end of the scroll
    // depends on the new height.
    app->window->resize(windowSize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window->size() == windowSize; }, 2000));
    ASSERT_NO_FATAL_FAILURE(app->Arrange(state));
    // Saved before the checks, so a failing case leaves its picture too.
    app->window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("layout-%1-%2x%3.png")
                                                                 .arg(QLatin1String(Name(state)))
                                                                 .arg(size.width)
                                                                 .arg(size.height)));

    // Drawn in the state's theme: the window's own colour is the theme's background.
    const FloatColor background =
        colour::ThemeColours::Bundled().Role(QStringLiteral("background")).For(App::ThemeOf(state));
    // Compared as 8-bit RGB, so tiny differences between floating-point colours don't matter and
    // alpha is left out.
    EXPECT_EQ(app->window->color().rgb(), QColor::fromRgbF(background.r, background.g, background.b).rgb());

    const std::vector<testsupport::LayoutFinding> findings = testsupport::WalkLayout(*app->window);
    EXPECT_TRUE(findings.empty()) << testsupport::Describe(findings);
    EXPECT_TRUE(NewWarnings().isEmpty()) << NewWarnings().join(QLatin1Char('\n')).toStdString();
}

// Combine varies its last list fastest, so a state's four sizes run in a row and only the first
// has to drive the app there. The 21 states and 4 sizes make 84 cases. The order of the states
// also saves work: TwoGuesses leads straight into Won, and Lost then plays the same playlist
// again.
INSTANTIATE_TEST_SUITE_P(
    Screens, Layout,
    ::testing::Combine(::testing::Values(State::Home, State::HomeEnd, State::HowToPlay, State::Dialog,
                                         State::Stats, State::StatsToday, State::Streak, State::Credits,
                                         State::Review, State::GameStart, State::Suggestions,
                                         State::TwoGuesses, State::Won, State::Lost, State::Settings,
                                         State::SettingsEnd, State::Faq, State::PremiumHome,
                                         State::PremiumGame, State::LifetimeHome, State::LifetimeGame),
                       ::testing::Values(Size{360, 640}, Size{420, 860}, Size{1280, 800}, Size{2560, 1440})),
    CaseName);
