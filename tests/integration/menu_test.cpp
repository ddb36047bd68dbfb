/*
 * Drives the running app with key presses and clicks and checks both the texts in its window and
 * the state of its screens and stores. One server process serves the whole suite, while each test
 * gets its own app on a new temporary folder and so starts without saved progress. Within a test
 * the steps build on each other: the open screen, the focus and the search text carry over, so
 * their order matters. Conditions are awaited with a deadline and fixed waits let the display
 * settle. The pictures are only saved, not compared.
 */
#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "appplugins.h"
#include "appwindow.h"
#include "catalogueserverprocess.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "platform/audioplayer.h"
#include "platform/networktransport.h"
#include "qmlwarnings.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "shell/howtoplay.h"
#include "testdata.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The whole menu through the app's window against the local catalogue server: a new player pages through how
// to play, moves between the four screens with the bar (keyboard and mouse), finds a playlist by name and by
// a pasted link, plays it, hearts it, finds it under favourites and hides it once played; every state is
// saved as a picture at phone and desktop size.
namespace {

using testsupport::ByText;
using testsupport::ClickItem;
using testsupport::FindItem;
using testsupport::TypeText;

// Given both to the server on its command line and to the app by AppRun, so the two sides agree.
const QString TOKEN = QStringLiteral("menu-token");
// The stores and playlist entries are checked by this id, the window by the name below.
const QString CAFE = QStringLiteral("pl.cafe-soleil");
const QString CAFE_NAME = QStringLiteral("Caf\u00e9 Soleil: Morning Brews");
const QSize PHONE(420, 860);
const QSize DESKTOP(1280, 800);

// Walks the item tree depth first and counts whole-string matches. isVisible() is already false
// for an item whose ancestor is hidden, so a hidden branch can be dropped at its top. An item
// without a text property reads as an empty string, so `text` should not be empty.
int CountText(QQuickItem* item, const QString& text) {
    if (!item->isVisible()) return 0;
    int count = item->property("text").toString() == text ? 1 : 0;
    for (QQuickItem* child : item->childItems()) count += CountText(child, text);
    return count;
}

// One run of the app on `folder` against the server.
class AppRun : public testsupport::AppWindow {
public:
    AppRun(const QString& folder, const QString& server) : AppWindow(folder, server, {.token = TOKEN}) {}
};

}  // namespace

class MenuThroughTheWindow : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The tests share this process, but not the app or
    // its folder.
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         {QStringLiteral("--developer-token"), TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // A failed ASSERT in here makes GoogleTest skip the test's body, so the tests may rely on a
    // window that is ready. The server's address is checked first because the app is built with
    // it.
    void SetUp() override {
        ASSERT_FALSE(server->Base().isEmpty());
        run = std::make_unique<AppRun>(dir.path(), server->Base());
        ASSERT_NE(run->window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(run->window));
        // Core() may still be null while the app starts, hence the check before the load screen is
        // asked for.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return run->shell.Core() && !run->shell.Core()->loadScreen->IsShown(); }, 10000));
        // The load screen being gone does not yet mean that the playlists are shown, so the wait
        // goes on until a known title is in the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ByText(run->window, CAFE_NAME) != nullptr; }, 10000));
        QTest::qWait(300);
    }

    // Looks the screen up at each call, so no pointer is kept across a game. Call it only while a
    // MenuScreen exists, as the result is dereferenced at once.
    app::MenuScreen& Menu() { return *run->runtime.Scenes().FindObjectOfType<app::MenuScreen>(); }
    QQuickWindow* Window() { return run->window; }
    // Saves the window at both sizes, `name`-phone.png and `name`-desktop.png; the phone size stays.
    void Shots(const QString& name) {
        // The phone size comes last so that the window is left at it for the steps that follow.
        // Shots("home") writes menu-home-desktop.png and then menu-home-phone.png.
        for (const auto& [size, suffix] : {std::pair{DESKTOP, "desktop"}, std::pair{PHONE, "phone"}}) {
            Window()->resize(size);
            // Gives the new size time to reach the layout before the window is grabbed.
            QTest::qWait(350);
            Window()->grabWindow().save(
                testsupport::ArtifactPath(QStringLiteral("menu-%1-%2.png").arg(name, QLatin1String(suffix))));
        }
    }
    // The caption of the bar's tab that has the keyboard focus, if one has.
    QString FocusedTab() {
        // A focused item without a caption gives an empty string, just as no focus does, so
        // callers can treat both as "not on a tab".
        QQuickItem* focused = Window()->activeFocusItem();
        return focused ? focused->property("caption").toString() : QString();
    }
    QStringList AppWarnings() const {
        QStringList lines = warnings.Lines();
        // These lines concern the machine's sound service, so they must not decide whether a test
        // passes.
        lines.removeIf(
            [](const QString& line) { return line.startsWith(QStringLiteral("PulseAudioService:")); });
        return lines;
    }
    // Plays today's game of the open playlist to a win on the first guess, with the keyboard.
    void WinTheGame() {
        // Captured by reference and set by the wait below, so it is usable only after that wait
        // has succeeded.
        app::GameScreen* screen = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                screen = run->runtime.Scenes().FindObjectOfType<app::GameScreen>();
                return screen && screen->controller->GameData() && !run->shell.Core()->loadScreen->IsShown();
            },
            10000));
        QTest::qWait(100);
        // Reads the answer from the running game, so the test does not depend on which track is
        // chosen today.
        const MusicData::Track answer = *screen->streamer->SelectedTrack();
        TypeText(Window(), answer.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->songSearch->Rows()->Count() > 0; }, 2000));
        // Only the track's name was typed, so other tracks may be suggested too; the full text
        // picks the right row. The loop has no other end, so the answer must be among the
        // suggestions.
        int row = 0;
        while (screen->songSearch->CurrentSuggestions()[row]->GetText() != answer.ToString()) ++row;
        // The first press goes from the box to row 0, so the answer in row 2 takes three presses.
        for (int i = 0; i <= row; ++i) QTest::keyClick(Window(), Qt::Key_Down);
        QTest::keyClick(Window(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller->IsOver(); }, 2000));
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
    testsupport::QmlWarnings warnings;
    // A member only so that its initialiser runs before SetUp starts the app. The filter rules
    // hold for the whole process.
    const bool quietMedia = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        return true;
    }();
    // Declared before `run`, so it is destroyed after it: the app is gone before its folder is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<AppRun> run;
};

TEST_F(MenuThroughTheWindow, ANewPlayer_PagesThroughHowToPlay_AndMovesBetweenTheFourScreens) {
    auto* howTo = qobject_cast<shell::HowToPlay*>(
        run->context.GetDialogs().Window(shell::windows::HOW_TO_PLAY)->View());
    ASSERT_NE(howTo, nullptr);
    // Four pages need three presses of Next. Page() counts from zero, so the last one is 3.
    for (int page = 1; page <= 4; ++page) {
        Shots(QStringLiteral("how-to-play-%1").arg(page));
        if (page < 4) ClickItem(Window(), ByText(Window(), QStringLiteral("Next")));
        QTest::qWait(50);
    }
    EXPECT_EQ(howTo->Page(), 3);
    ClickItem(Window(), ByText(Window(), QStringLiteral("Let's play")));
    QTest::qWait(100);
    // Closing the last page must both record that the player has seen it and take the dimmer away.
    EXPECT_TRUE(run->stores.player.Get().SeenHowToPlay);
    EXPECT_FALSE(run->shell.Core()->dimmer->IsActiveSelf());
    Shots(QStringLiteral("home"));

    // The underline on its way, wider half-way.
    QTest::keyClick(Window(), Qt::Key_4, Qt::ControlModifier);
    // Short enough to catch the underline still moving; the 400 ms after going back let it come to
    // rest.
    QTest::qWait(120);
    Window()->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("menu-bar-sliding-phone.png")));
    QTest::keyClick(Window(), Qt::Key_1, Qt::ControlModifier);
    QTest::qWait(400);

    // Ctrl+1 to Ctrl+4 from anywhere on the menu.
    const struct {
        // The order makes every step a real change of screen and ends on the home screen, where
        // the playlist's title is looked for afterwards. That last row has no name because home
        // has its pictures already.
        Qt::Key key;
        int screen;
        const char* name;
    } screens[] = {{Qt::Key_2, menu::BottomBar::Favourite, "favourites-empty"},
                   {Qt::Key_4, menu::BottomBar::Settings, "settings"},
                   {Qt::Key_3, menu::BottomBar::Search, "search-empty"},
                   {Qt::Key_1, menu::BottomBar::Main, nullptr}};
    for (const auto& s : screens) {
        QTest::keyClick(Window(), s.key, Qt::ControlModifier);
        QTest::qWait(400);
        EXPECT_EQ(Menu().bottomBar->Current(), s.screen);
        if (s.name) Shots(QString::fromLatin1(s.name));
    }
    EXPECT_NE(ByText(Window(), CAFE_NAME), nullptr);

    // The bar by Tab: each tab takes the focus in turn, and Space chooses it.
    QStringList reached;
    // Tab also stops at items outside the bar, hence up to 200 presses. `reached` keeps the order
    // of first arrival, so the comparison below checks the order of the tabs too. The loop stops
    // as soon as the fourth is found, which leaves the focus on Settings for the Space that
    // follows.
    for (int i = 0; i < 200 && reached.size() < 4; ++i) {
        QTest::keyClick(Window(), Qt::Key_Tab);
        const QString tab = FocusedTab();
        if (!tab.isEmpty() && !reached.contains(tab)) reached << tab;
    }
    EXPECT_EQ(reached, (QStringList{QStringLiteral("Home"), QStringLiteral("Favourites"),
                                    QStringLiteral("Search"), QStringLiteral("Settings")}));
    QTest::keyClick(Window(), Qt::Key_Space);
    QTest::qWait(50);
    EXPECT_EQ(Menu().bottomBar->Current(), menu::BottomBar::Settings);
    // With the mouse too.
    ClickItem(Window(), ByText(Window(), QStringLiteral("Favourites")));
    QTest::qWait(50);
    EXPECT_EQ(Menu().bottomBar->Current(), menu::BottomBar::Favourite);
    EXPECT_NE(
        ByText(Window(), QStringLiteral("No favourites yet. Tap the heart on a playlist to keep it here.")),
        nullptr);

    // The windows the top bar and the credits open.
    for (const auto& [open, name] :
         {std::pair{QStringLiteral("Statistics"), "stats"}, std::pair{QStringLiteral("Streak"), "streak"}}) {
        // `open` both selects the button and is the text the opened window must show.
        if (open == QStringLiteral("Statistics")) {
            Menu().topBar->property("statsButton").value<engine::ui::Button*>()->click();
        } else {
            Menu().topBar->property("streakButton").value<engine::ui::Button*>()->click();
        }
        QTest::qWait(100);
        EXPECT_NE(ByText(Window(), open), nullptr);
        Shots(QString::fromLatin1(name));
        // Each window is closed before the next is opened, so that the pictures show one at a
        // time.
        ClickItem(Window(), ByText(Window(), QStringLiteral("Close")));
        QTest::qWait(50);
    }
    // Opened through the dialogs directly, without looking for the button that leads to it.
    run->context.GetDialogs().ShowWindow(shell::windows::CREDITS, true);
    QTest::qWait(100);
    Shots(QStringLiteral("credits"));
    ClickItem(Window(), ByText(Window(), QStringLiteral("Close")));
    // Left to the end so that it covers warnings from every step above.
    EXPECT_EQ(AppWarnings(), QStringList());
}

TEST_F(MenuThroughTheWindow, FindByNameAndByLink_PlayHeartAndFindItUnderFavourites_HiddenOncePlayed) {
    // A new player is met by this window, so it has to go before the menu can be used.
    run->context.GetDialogs().Window(shell::windows::HOW_TO_PLAY)->CloseButton()->click();
    // Used only until the game is opened; the steps after it ask Menu() again.
    menu::PlaylistSearch& search = *Menu().search;

    // The search screen opens with the box focused: typing goes there.
    QTest::keyClick(Window(), Qt::Key_3, Qt::ControlModifier);
    QTest::qWait(100);
    TypeText(Window(), QStringLiteral("caf"));
    Shots(QStringLiteral("search-typing"));
    // Results can be listed while the search still runs, so its end is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.CurrentResultsVertical().size() == 1; }, 5000));
    // Once their tracks are known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.IsSearching(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ByText(Window(), CAFE_NAME) != nullptr; }, 3000));
    Shots(QStringLiteral("search-list"));

    // A link pasted and Enter: asked at once.
    QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
    TypeText(Window(),
             QStringLiteral("https://music.apple.com/us/playlist/synthwave/pl.naive-synthwave?l=en"));
    QTest::keyClick(Window(), Qt::Key_Return);
    // The search before this also ended with one result, so the count alone could be met by the
    // old one. The id checked next tells them apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return search.CurrentResultsVertical().size() == 1 && !search.IsSearching(); }, 5000));
    EXPECT_EQ(search.CurrentResultsVertical().first()->PlaylistId(), QStringLiteral("pl.naive-synthwave"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ByText(Window(), QStringLiteral("Na\u00efve Synthwave")) != nullptr; }, 3000));
    Shots(QStringLiteral("search-link"));

    // By name, in the grid.
    QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
    // A single common letter, to get more than three results and so fill the grid.
    TypeText(Window(), QStringLiteral("e"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return search.CurrentResultsVertical().size() > 3 && !search.IsSearching(); }, 5000));
    search.property("gridButton").value<engine::ui::Button*>()->click();
    QTest::qWait(100);
    // Both views must hold the same number of results, whichever one is shown.
    EXPECT_EQ(search.CurrentResultsGrid().size(), search.CurrentResultsVertical().size());
    Shots(QStringLiteral("search-grid"));
    // Back to the list, then a query that leaves just the playlist to be played.
    search.property("verticalButton").value<engine::ui::Button*>()->click();
    QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
    TypeText(Window(), QStringLiteral("soleil"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return search.CurrentResultsVertical().size() == 1 && !search.IsSearching(); }, 5000));
    QTest::qWait(300);

    // Open it, win, heart it on the results, and back.
    ClickItem(Window(), ByText(Window(), CAFE_NAME));
    WinTheGame();
    QTest::qWait(200);
    // The hollow heart is found by its character; pressing it must put the playlist's id in the
    // store.
    ClickItem(Window(), ByText(Window(), QStringLiteral("\u2661")));
    EXPECT_TRUE(run->stores.favourites.Get().contains(CAFE));
    QTest::keyClick(Window(), Qt::Key_Escape);
    // Escape leaves the game, but the change of scene takes time: first the game's screen must be
    // gone, then the load screen, and only then is the menu asked for again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return run->runtime.Scenes().FindObjectOfType<app::GameScreen>() == nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run->shell.Core()->loadScreen->IsShown(); }, 5000));
    QTest::qWait(300);
    // The streak after the win.
    EXPECT_EQ(Menu().topBar->property("streakText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("1"));
    EXPECT_FALSE(Menu().topBar->property("streakOverlay").value<engine::Element*>()->IsActiveSelf());
    Shots(QStringLiteral("search-after-game"));

    // Under favourites, played today; the switch hides it.
    QTest::keyClick(Window(), Qt::Key_2, Qt::ControlModifier);
    menu::FavouritesLoader& favourites = *Menu().favourites;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The size is tested first because first() needs a list that is not empty. The entry
            // must also have its response and be shown before it is checked.
            return favourites.Playlists().size() == 1 && favourites.Playlists().first()->PlaylistResponse() &&
                   favourites.Playlists().first()->GetElement()->IsActiveInHierarchy();
        },
        5000));
    EXPECT_EQ(favourites.Playlists().first()->PlaylistId(), CAFE);
    QTest::qWait(300);
    // Exactly one visible title: a copy on a hidden screen is not counted.
    EXPECT_EQ(CountText(Window()->contentItem(), CAFE_NAME), 1);
    Shots(QStringLiteral("favourites"));
    // Found by its type and its two properties, as there is no caption here to look it up by.
    QQuickItem* toggle = FindItem(Window()->contentItem(), [](QQuickItem* item) {
        return item->inherits("QQuickAbstractButton") && item->property("toggle").isValid() &&
               item->property("button").isValid();
    });
    ClickItem(Window(), toggle);
    QTest::qWait(400);
    EXPECT_TRUE(favourites.HideCompleted());
    // Hiding switches the entry off but leaves it in Playlists(), so first() still works here.
    EXPECT_FALSE(favourites.Playlists().first()->GetElement()->IsActiveInHierarchy());
    EXPECT_EQ(ByText(Window(), CAFE_NAME), nullptr);
    Shots(QStringLiteral("favourites-hidden"));
    // Space on the switch shows it again.
    toggle->forceActiveFocus();
    // Key presses go to the item with the focus, so the switch has to be given it first.
    QTest::keyClick(Window(), Qt::Key_Space);
    QTest::qWait(100);
    EXPECT_FALSE(favourites.HideCompleted());
    EXPECT_NE(ByText(Window(), CAFE_NAME), nullptr);
    EXPECT_EQ(AppWarnings(), QStringList());
}
